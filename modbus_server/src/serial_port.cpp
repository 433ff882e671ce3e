/*
 * Drives a serial device through a non-blocking descriptor, with an eventfd beside it through
 * which another thread can end a wait. Read and WriteAll loop until done and share WaitFor, which
 * polls both descriptors. Open claims the device for exclusive use and Close gives it up.
 */
#include "serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "common/serial_line.h"

namespace slavekit {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    // The cast cuts fractions, so less than a millisecond counts as 0. Negative values become 0 as
    // well, because poll would take them as no limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

bool CSerialPort::Open(const std::string& path) {
    Close();
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // Refuses anything that is not a terminal. TIOCEXCL turns away later opens, and LOCK_NB makes
    // a lock held elsewhere fail at once instead of waiting.
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // Made anew for each open, so a wake from an earlier run cannot end the waits of this one.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ioctl(fd, TIOCNXCL);
        close(fd);
        return false;
    }
    m_fd = fd;
    m_wakeFd = wakeFd;
    return true;
}

bool CSerialPort::Configure(const SerialSettings& settings) {
    return IsOpen() && velmora::ConfigureSerialLine(m_fd, {settings.baudRate, settings.dataBits, settings.stopBits,
                                                           settings.parity, 0});
}

void CSerialPort::Close() {
    if (m_fd >= 0) {
        // The exclusive mark belongs to the terminal rather than to the descriptor, so it is
        // cleared while the descriptor is still valid.
        ioctl(m_fd, TIOCNXCL);
        close(m_fd);
        m_fd = -1;
    }
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
        m_wakeFd = -1;
    }
}

bool CSerialPort::WaitFor(short events, int timeoutMs) {
    pollfd entries[2] = {{m_fd, events, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        const int ready = poll(entries, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        // The wake counter is not read back, so it stays readable until Close. A wake wins even if
        // the port is ready too.
        if (ready <= 0 || entries[1].revents != 0) return false;
        return (entries[0].revents & events) != 0;
    }
}

size_t CSerialPort::Read(uint8_t* buffer, size_t max, int gapMs, int totalMs) {
    if (!IsOpen()) return 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    size_t received = 0;
    while (received < max) {
        int wait = MillisecondsLeft(deadline);
        // The gap limit starts with the first byte. With a gap of 20 and a total of 300, the first
        // byte may take 300 ms, later ones 20 ms or what is left.
        if (received > 0 && gapMs > 0 && gapMs < wait) wait = gapMs;
        if (!WaitFor(POLLIN, wait)) break;
        const ssize_t got = read(m_fd, buffer + received, max - received);
        if (got > 0) {
            received += static_cast<size_t>(got);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;  // the line hung up or failed
        }
    }
    return received;
}

bool CSerialPort::WriteAll(const uint8_t* bytes, size_t length, int totalMs) {
    if (!IsOpen()) return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(totalMs);
    size_t written = 0;
    while (written < length) {
        // Writes first and polls only when the queue takes no more. After a false return, part of
        // the data may already have gone out.
        const ssize_t put = write(m_fd, bytes + written, length - written);
        if (put > 0) {
            written += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (!WaitFor(POLLOUT, MillisecondsLeft(deadline))) return false;
    }
    return true;
}

void CSerialPort::Purge() {
    if (IsOpen()) tcflush(m_fd, TCIOFLUSH);
}

void CSerialPort::Wake() {
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
    }
}

}  // namespace slavekit
