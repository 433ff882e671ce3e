/*
 * Parses a reply step by step, whatever pieces its bytes come in. Feed collects the head until its
 * blank line, ParseHead checks the status and lets ReadHeaders pick the framing, and from then on
 * new bytes go to ContinueBody or ContinueChunks. Bytes that follow the head in the same piece are
 * handed on by ParseHead itself. Once the state is complete or failed, later input changes
 * nothing, so a caller feeds while it is kNeedMore and then takes the body or the failure.
 */
#include "transport/reply_reader.h"

#include <charconv>

#include "common/ascii_case.h"

namespace velmora::client {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "HTTP/1.x nnn reason": the status number, 0 when the line is no status line.
int StatusOf(std::string_view line) {
    // "HTTP/1.1 200 OK" has its blank at index 8 and its digits at 9 to 11; the length test keeps
    // these reads inside the line. The minor version at index 7 is not checked.
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || line[8] != ' ') return 0;
    int status = 0;
    const auto [end, ec] = std::from_chars(line.data() + 9, line.data() + 12, status);
    if (ec != std::errc() || end != line.data() + 12 || (line.size() > 12 && line[12] != ' ')) return 0;
    return status;
}

bool ParseDecimal(std::string_view text, std::size_t& value) {
    text = Trim(text);
    if (text.empty()) return false;
    // Signs, trailing characters and numbers too large for size_t all fail here.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

CReplyReader::State CReplyReader::Fail(SoapResult why) {
    m_failure = why;
    m_state = State::kFailed;
    m_body.clear();
    m_pending.clear();
    return m_state;
}

CReplyReader::State CReplyReader::Feed(std::string_view bytes) {
    if (m_state != State::kNeedMore) return m_state;
    m_received += bytes.size();
    // Checked before the bytes are stored, so a piece that passes the capacity is dropped whole.
    if (m_received > m_capacity) return Fail(SoapResult::kReplyTooLarge);
    if (m_framing == Framing::kUnknown) {
        m_head.append(bytes);
        return ParseHead();
    }
    if (m_framing == Framing::kChunked) {
        m_pending.append(bytes);
        return ContinueChunks();
    }
    m_body.append(bytes);
    return ContinueBody();
}

CReplyReader::State CReplyReader::PeerClosed() {
    if (m_state != State::kNeedMore) return m_state;
    if (m_framing == Framing::kClose) {
        m_state = State::kComplete;
        return m_state;
    }
    // Reached while the head, a body of known length or the chunks are still unfinished.
    return Fail(SoapResult::kBadReply);
}

CReplyReader::State CReplyReader::ParseHead() {
    const std::size_t end = m_head.find(kHeadEnd);
    if (end == std::string::npos) return m_state;
    const std::string_view head(m_head.data(), end + 2);  // every line with its CRLF
    const std::size_t firstLineEnd = head.find("\r\n");
    m_status = StatusOf(head.substr(0, firstLineEnd));
    if (m_status == 0) return Fail(SoapResult::kBadReply);
    if (m_status != 200) return Fail(SoapResult::kHttpStatus);
    if (!ReadHeaders(head.substr(firstLineEnd + 2))) return Fail(SoapResult::kBadReply);
    if (m_framing == Framing::kLength && m_length > m_capacity) return Fail(SoapResult::kReplyTooLarge);

    // A view into m_head, so it must be copied out before the clear below.
    const std::string_view rest = std::string_view(m_head).substr(end + kHeadEnd.size());
    if (m_framing == Framing::kChunked) {
        m_pending.assign(rest);
        m_head.clear();
        return ContinueChunks();
    }
    m_body.assign(rest);
    m_head.clear();
    return ContinueBody();
}

bool CReplyReader::ReadHeaders(std::string_view headers) {
    bool chunked = false;
    bool sized = false;
    while (!headers.empty()) {
        const std::size_t lineEnd = headers.find("\r\n");
        const std::string_view line = headers.substr(0, lineEnd);
        // lineEnd is always found here, because ParseHead passes only whole lines with their CRLF.
        headers.remove_prefix(lineEnd + 2);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return false;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsIgnoreCase(name, "Content-Length")) {
            std::size_t length = 0;
            // A repeated Content-Length is accepted only with the same number.
            if (!ParseDecimal(value, length) || (sized && length != m_length)) return false;
            m_length = length;
            sized = true;
        } else if (EqualsIgnoreCase(name, "Transfer-Encoding")) {
            chunked = ContainsIgnoreCase(value, "chunked");
        }
    }
    // Chunked wins over a length; with neither, only the close can mark the end.
    m_framing = chunked ? Framing::kChunked : sized ? Framing::kLength : Framing::kClose;
    return true;
}

CReplyReader::State CReplyReader::ContinueBody() {
    if (m_framing != Framing::kLength) return m_state;
    // A length of 0 completes right after the head.
    if (m_body.size() < m_length) return m_state;
    m_body.resize(m_length);  // anything after the body is no part of this reply
    m_state = State::kComplete;
    return m_state;
}

bool CReplyReader::TakeLine(std::string_view& line) {
    const std::size_t end = m_pending.find("\r\n", m_pendingPos);
    if (end == std::string::npos) return false;
    line = std::string_view(m_pending).substr(m_pendingPos, end - m_pendingPos);
    m_pendingPos = end + 2;
    return true;
}

CReplyReader::State CReplyReader::ContinueChunks() {
    while (m_state == State::kNeedMore) {
        std::string_view line;
        if (m_chunkStep == ChunkStep::kData) {
            const std::size_t take = std::min(m_chunkLeft, m_pending.size() - m_pendingPos);
            if (take == 0) break;
            m_body.append(m_pending, m_pendingPos, take);
            m_pendingPos += take;
            m_chunkLeft -= take;
            if (m_chunkLeft == 0) m_chunkStep = ChunkStep::kDataEnd;
        } else if (!TakeLine(line)) {
            break;
        } else if (m_chunkStep == ChunkStep::kDataEnd) {
            if (!line.empty()) return Fail(SoapResult::kBadReply);
            m_chunkStep = ChunkStep::kSizeLine;
        } else if (m_chunkStep == ChunkStep::kTrailer) {
            if (line.empty()) m_state = State::kComplete;
        } else {
            const std::string_view size = Trim(line.substr(0, line.find(';')));
            // Sizes are hexadecimal and anything from ";" on is dropped: "1A;x=1" gives 26.
            const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), m_chunkLeft, 16);
            if (size.empty() || ec != std::errc() || end != size.data() + size.size()) {
                return Fail(SoapResult::kBadReply);
            }
            if (m_chunkLeft > m_capacity) return Fail(SoapResult::kReplyTooLarge);
            m_chunkStep = m_chunkLeft == 0 ? ChunkStep::kTrailer : ChunkStep::kData;
        }
    }
    // Taken bytes are erased only after the loop, because the lines from TakeLine are views into
    // m_pending and m_pendingPos counts from its start.
    m_pending.erase(0, m_pendingPos);
    m_pendingPos = 0;
    return m_state;
}

}  // namespace velmora::client
