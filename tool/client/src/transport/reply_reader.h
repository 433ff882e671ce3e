#pragma once
// Takes an HTTP reply apart as its bytes arrive: status line, headers, and a
// body framed by Content-Length, by chunks, or by the peer's close. Never holds
// more than the capacity given.
#include <cstddef>
#include <string>
#include <string_view>

#include "transport/soap_result.h"

namespace velmora::client {

class CReplyReader {
public:
    enum class State { kNeedMore, kComplete, kFailed };

    // The capacity bounds the whole reply, head and framing included.
    explicit CReplyReader(std::size_t capacity) : m_capacity(capacity) {}

    State Feed(std::string_view bytes);
    // The peer closed: a reply framed by the close is complete, any other
    // unfinished reply is cut short.
    State PeerClosed();
    // The peer went quiet: the same as a close for a reply framed by the close.
    State WaitRanOut() { return PeerClosed(); }

    State CurrentState() const { return m_state; }
    // Why the reply failed (kOk while it has not).
    SoapResult Failure() const { return m_failure; }
    int Status() const { return m_status; }
    // The body, framing removed.
    const std::string& Body() const { return m_body; }
    std::string TakeBody() { return std::move(m_body); }

private:
    enum class Framing { kUnknown, kLength, kChunked, kClose };
    enum class ChunkStep { kSizeLine, kData, kDataEnd, kTrailer };

    State Fail(SoapResult why);
    State ParseHead();
    bool ReadHeaders(std::string_view headers);
    State ContinueBody();
    State ContinueChunks();
    // The next CRLF-ended line of the pending chunk bytes; false while incomplete.
    bool TakeLine(std::string_view& line);

    std::size_t m_capacity;
    std::size_t m_received = 0;
    State m_state = State::kNeedMore;
    SoapResult m_failure = SoapResult::kOk;
    int m_status = 0;
    Framing m_framing = Framing::kUnknown;
    std::size_t m_length = 0;
    std::string m_head;     // bytes until the head ends
    std::string m_pending;  // chunked bytes not taken yet
    std::size_t m_pendingPos = 0;
    ChunkStep m_chunkStep = ChunkStep::kSizeLine;
    std::size_t m_chunkLeft = 0;
    std::string m_body;
};

}  // namespace velmora::client
