/*
 * Pairs an atomic flag for quick checks with an eventfd that poll can watch. One read in Clear
 * resets the counter however often Raise ran; without an eventfd just the flag works.
 */
#include "transport/wake_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace velmora::drivers {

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
    m_raised.store(false);
    uint64_t count = 0;
    if (m_fd >= 0) [[maybe_unused]] auto got = ::read(m_fd, &count, sizeof count);
}

}  // namespace velmora::drivers
