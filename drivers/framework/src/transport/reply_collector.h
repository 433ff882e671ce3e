#pragma once
// The receive loop every transport shares: wait until the descriptor is
// readable, read a chunk, append it, ask the framing whether the reply is
// complete; each wait has the whole reply time-out again. Every wait also
// watches the transport's wake signal.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

#include "framework/frame_buffer.h"
#include "framework/framing.h"
#include "common/wake_signal.h"

namespace velmora::drivers {

enum class ChunkResult {
    kData,     // `received` bytes were read
    kIgnored,  // nothing for this reply (a datagram from someone else, say)
    kFailed,   // the peer closed, or the read failed
};

using ChunkReader = std::function<ChunkResult(std::span<uint8_t> buffer, size_t& received)>;

// kGood when complete, kTimedOut when a wait passed without bytes (or was
// woken), kError on a failed read or a reply beyond the buffer.
FrameStatus CollectReply(int fd, const CWakeSignal& wake, std::chrono::milliseconds timeout, const IFraming& framing,
                         CFrameBuffer& reply, const ChunkReader& read);

// Reads and drops chunks until `quiet` passes without one, three `quiet`
// periods at most, or the wake signal rises; a failed read ends it. Gives
// when the first chunk arrived, if one did.
std::optional<std::chrono::steady_clock::time_point> DiscardUntilQuiet(int fd, const CWakeSignal& wake,
                                                                       std::chrono::milliseconds quiet,
                                                                       const ChunkReader& read);

// A chunk reader's verdict on the result of read() or recv() on a stream.
ChunkResult ChunkFromRead(ssize_t result, size_t& received);

// Closes a descriptor and sets it to -1.
void CloseDescriptor(int& fd);

// "<what>: <the system's text for the error number>".
std::string ErrorText(const std::string& what, int error);

}  // namespace velmora::drivers
