/*
 * Gathers a reply from a descriptor chunk by chunk until the framing calls it complete, and drains
 * leftover input before new traffic. Both loops wait with a wake signal, so they can end early,
 * and leave the actual reading to a caller-supplied function. That function reports data, failure
 * or nothing useful, which lets the same loops serve different transports.
 */
#include "transport/reply_collector.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace velmora::drivers {

FrameStatus CollectReply(int fd, const CWakeSignal& wake, std::chrono::milliseconds timeout, const IFraming& framing,
                         CFrameBuffer& reply, const ChunkReader& read) {
    std::array<uint8_t, kFrameCapacity> chunk{};
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A wake-up or a failed wait is reported as a timeout too. Zero milliseconds left still
        // permits one last check for input.
        if (left.count() < 0 || WaitFor(fd, POLLIN, wake, left) != WaitResult::kReady) return FrameStatus::kTimedOut;
        size_t received = 0;
        switch (read(chunk, received)) {
        case ChunkResult::kIgnored:
            continue;
        case ChunkResult::kFailed:
            return FrameStatus::kError;
        case ChunkResult::kData:
            break;
        }
        if (!reply.Append(std::span<const uint8_t>(chunk).first(received))) return FrameStatus::kError;
        if (framing.IsComplete(reply)) return FrameStatus::kGood;
        // The timeout limits the silence between chunks, not the whole reply. Ignored chunks skip
        // this line and so cannot prolong the wait.
        deadline = std::chrono::steady_clock::now() + timeout;
    }
}

std::optional<std::chrono::steady_clock::time_point> DiscardUntilQuiet(int fd, const CWakeSignal& wake,
                                                                       std::chrono::milliseconds quiet,
                                                                       const ChunkReader& read) {
    constexpr int kMostQuietPeriods = 3;
    std::array<uint8_t, kFrameCapacity> chunk{};
    std::optional<std::chrono::steady_clock::time_point> firstArrival;
    // The total is capped so that a device that keeps sending cannot hold the caller: a quiet time
    // of 20 ms ends after about 60 ms at most.
    const auto end = std::chrono::steady_clock::now() + kMostQuietPeriods * quiet;
    while (fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || WaitFor(fd, POLLIN, wake, std::min(quiet, left)) != WaitResult::kReady) break;
        size_t received = 0;
        const ChunkResult result = read(chunk, received);
        if (result == ChunkResult::kFailed) break;
        // The bytes are dropped; only the time of the first data is kept, and the result stays
        // empty if none came.
        if (result == ChunkResult::kData && !firstArrival) firstArrival = std::chrono::steady_clock::now();
    }
    return firstArrival;
}

ChunkResult ChunkFromRead(ssize_t result, size_t& received) {
    // The caller must pass the result on at once, because another system call could overwrite
    // errno. A result of 0 counts as failure below, as when a TCP peer has closed.
    if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return ChunkResult::kIgnored;
    if (result <= 0) return ChunkResult::kFailed;
    received = static_cast<size_t>(result);
    return ChunkResult::kData;
}

void CloseDescriptor(int& fd) {
    if (fd >= 0) ::close(fd);
    // Setting -1 makes a second call harmless and keeps a reused descriptor number from being
    // closed by mistake.
    fd = -1;
}

std::string ErrorText(const std::string& what, int error) {
    return what + ": " + std::system_category().message(error);
}

}  // namespace velmora::drivers
