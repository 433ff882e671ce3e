#pragma once
// Small helpers over POSIX stream sockets.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace velmora {
class CStopSignal;
}

namespace slavekit {

enum class ReceiveStatus { kComplete, kTimedOut, kClosed };

// Receives exactly length bytes, waiting at most timeout in all; stops early
// when the peer closes, the socket fails or a stop is requested. received
// holds the bytes that did arrive. waitFirst: the bytes are not expected yet,
// so the first step is the wait rather than a receive that would find nothing.
ReceiveStatus ReceiveExact(int fd, uint8_t* buffer, size_t length, std::chrono::milliseconds timeout,
                           const velmora::CStopSignal& stop, size_t& received, bool waitFirst = false);

// Receives and drops length bytes under the same rules.
ReceiveStatus Discard(int fd, size_t length, std::chrono::milliseconds timeout,
                      const velmora::CStopSignal& stop);

// The longest a blocking receive waits; at least a microsecond, as zero would mean no limit.
void SetReceiveTimeout(int fd, std::chrono::milliseconds timeout);

// One send call, never raising SIGPIPE.
void SendReply(int fd, const uint8_t* bytes, size_t length);

}  // namespace slavekit
