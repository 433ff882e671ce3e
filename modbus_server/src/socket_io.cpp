/*
 * Receives, discards and sends bytes on stream sockets within time limits, giving way to a stop.
 * ReceiveExact does the waiting and reading, and Discard calls it piece by piece on a scratch
 * buffer.
 */
#include "socket_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>

#include "common/stoppable_thread.h"

namespace slavekit {

ReceiveStatus ReceiveExact(int fd, uint8_t* buffer, size_t length, std::chrono::milliseconds timeout,
                           const velmora::CStopSignal& stop, size_t& received, bool waitFirst) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so a peer that sends a byte now and then cannot stretch the wait.
    const Clock::time_point deadline = Clock::now() + timeout;
    received = 0;
    bool wait = waitFirst;
    while (received < length) {
        if (stop.IsStopping()) return ReceiveStatus::kClosed;
        if (wait) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return ReceiveStatus::kTimedOut;
            // A stop shuts the socket down, which ends this wait at once.
            pollfd entry{fd, POLLIN, 0};
            // The result is not needed: after a time-out recv finds nothing, and the next turn
            // sees that the deadline has passed.
            poll(&entry, 1, static_cast<int>(left.count()));
        }
        // MSG_DONTWAIT affects this call only; the socket stays blocking for other receives.
        const ssize_t got = recv(fd, buffer + received, length - received, MSG_DONTWAIT);
        if (got > 0) {
            received += static_cast<size_t>(got);
            continue;
        }
        if (got == 0) return ReceiveStatus::kClosed;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return ReceiveStatus::kClosed;
        // An interrupted receive is repeated at once, while an empty socket leads to the poll.
        wait = errno != EINTR;
    }
    return ReceiveStatus::kComplete;
}

ReceiveStatus Discard(int fd, size_t length, std::chrono::milliseconds timeout,
                      const velmora::CStopSignal& stop) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    uint8_t sink[4096];
    while (length > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        size_t received = 0;
        // All pieces share one deadline: 10000 bytes go as 4096, 4096 and 1808. With no time left,
        // the clamp to 0 still lets bytes that are already here be taken.
        const ReceiveStatus status =
            ReceiveExact(fd, sink, std::min(length, sizeof sink), std::max(left, std::chrono::milliseconds(0)),
                         stop, received);
        length -= received;
        if (status != ReceiveStatus::kComplete) return status;
    }
    return ReceiveStatus::kComplete;
}

void SetReceiveTimeout(int fd, std::chrono::milliseconds timeout) {
    timeval limit{};
    const long long ms = std::max<long long>(0, timeout.count());
    // 1500 ms becomes 1 s and 500000 microseconds.
    limit.tv_sec = static_cast<time_t>(ms / 1000);
    limit.tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
    if (ms == 0) limit.tv_usec = 1;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

void SendReply(int fd, const uint8_t* bytes, size_t length) {
    // A failed send shows up as a failed receive in the next turn.
    (void)send(fd, bytes, length, MSG_NOSIGNAL);
}

}  // namespace slavekit
