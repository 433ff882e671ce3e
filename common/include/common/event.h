#pragma once
// An event over a condition variable: manual or automatic reset.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velmora {

class CEvent {
public:
    explicit CEvent(bool manualReset = false) : m_manualReset(manualReset) {}
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // True when signalled within the time-out.
    bool WaitFor(std::chrono::milliseconds timeout);
    void Wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_signalled = false;
    bool m_manualReset;
};

}  // namespace velmora
