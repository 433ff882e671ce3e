#pragma once
// An interrupt that a poll() wait can watch: an eventfd that stays readable
// while raised, and the wait on a descriptor that also watches it.
#include <atomic>
#include <chrono>

namespace velmora {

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

enum class WaitResult { kReady, kTimedOut, kWoken };

// Waits for `events` on the descriptor (or only for the wake signal when fd <
// 0); a failed poll counts as a time-out.
WaitResult WaitFor(int fd, short events, const CWakeSignal& wake, std::chrono::milliseconds timeout);

}  // namespace velmora
