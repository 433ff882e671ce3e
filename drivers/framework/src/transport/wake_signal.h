#pragma once
// An interrupt that a poll() wait can watch: an eventfd that stays readable
// while raised.
#include <atomic>

namespace velmora::drivers {

class CWakeSignal {
public:
    CWakeSignal();
    ~CWakeSignal();
    CWakeSignal(const CWakeSignal&) = delete;
    CWakeSignal& operator=(const CWakeSignal&) = delete;

    void Raise();
    void Clear();
    bool Raised() const { return m_raised.load(); }
    int Fd() const { return m_fd; }

private:
    int m_fd;
    std::atomic<bool> m_raised{false};
};

}  // namespace velmora::drivers
