/*
 * Lets one thread end another thread's wait on a file descriptor. An atomic flag holds the state,
 * and an eventfd makes it visible to poll. The descriptor stays readable until the signal is
 * cleared, so a raise that comes between the flag check and the poll still ends the wait.
 */
#include "common/wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace velmora {

CWakeSignal::CWakeSignal() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CWakeSignal::~CWakeSignal() {
    if (m_fd >= 0) ::close(m_fd);
}

void CWakeSignal::Raise() {
    m_raised.store(true);
    const uint64_t one = 1;
    if (m_fd >= 0) [[maybe_unused]] auto written = ::write(m_fd, &one, sizeof one);
}

void CWakeSignal::Clear() {
    // The flag goes down before the counter is drained. A raise that comes in between leaves the
    // flag up, even if the read takes its count.
    m_raised.store(false);
    uint64_t count = 0;
    if (m_fd >= 0) [[maybe_unused]] auto got = ::read(m_fd, &count, sizeof count);
}

WaitResult WaitFor(int fd, short events, const CWakeSignal& wake, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!wake.Raised()) {
        // Rounded up, so that a remainder of 0.4 ms polls for 1 ms instead of ending the wait
        // early. It is computed anew in each round, so interruptions by signals do not lengthen
        // the wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The wake descriptor comes first and is tested first, so a raise wins when both are
        // ready. A negative fd leaves only this entry, which makes the call an interruptible
        // sleep.
        pollfd entries[2] = {{wake.Fd(), POLLIN, 0}, {fd, events, 0}};
        const int ready = ::poll(entries, fd >= 0 ? 2 : 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return WaitResult::kTimedOut;
        if (entries[0].revents) return WaitResult::kWoken;
        if (ready > 0) return WaitResult::kReady;
        return WaitResult::kTimedOut;
    }
    return WaitResult::kWoken;
}

}  // namespace velmora
