/*
 * Turns the bytes at the start of the input into a request head, or reports that more are needed,
 * that they are malformed or that a limit is passed. The end of the head is located first and no
 * line is parsed before it is found, so an incomplete head leaves the caller's object untouched
 * and the next call scans again from the first byte. Names and values are copied out, so the
 * parsed head does not depend on the input buffer.
 */
#include "web/request_head.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace velmora::www {
namespace {

bool IsTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The end of the blank line that ends the head, or npos.
std::size_t HeadEnd(std::string_view bytes) {
    // Searching by line feed covers both line endings: in "A\r\n\r\n" the first one is at 2, a
    // "\r\n" follows, and the result is 5, one past the blank line.
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') return at + 3;
    }
    return std::string_view::npos;
}

bool ParseRequestLine(std::string_view line, RequestHead& head) {
    const std::size_t first = line.find(' ');
    const std::size_t second = line.rfind(' ');
    // A line with a single space finds the same position from both ends and is refused. Further
    // spaces end up inside the target and are refused below.
    if (first == std::string_view::npos || second == first) return false;
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    if (!IsToken(method) || target.empty() || target.find(' ') != std::string_view::npos) return false;
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // refused along with the control characters.
    if (std::any_of(target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) < 0x21; })) {
        return false;
    }
    head.method = std::string(method);
    head.target = std::string(target);
    head.minorVersion = version.back() - '0';
    return true;
}

}  // namespace

std::optional<std::string> RequestHead::Header(std::string_view name) const {
    for (const RequestHeader& header : headers) {
        if (EqualsIgnoreCase(header.name, name)) return header.value;
    }
    return std::nullopt;
}

int RequestHead::Count(std::string_view name) const {
    return static_cast<int>(std::count_if(headers.begin(), headers.end(),
                                          [&](const RequestHeader& header) { return EqualsIgnoreCase(header.name, name); }));
}

bool RequestHead::KeepsAlive() const {
    const std::optional<std::string> connection = Header("Connection");
    if (minorVersion == 0) return connection && ContainsIgnoreCase(*connection, "keep-alive");
    return !connection || !ContainsIgnoreCase(*connection, "close");
}

HeadParse ParseRequestHead(std::string_view bytes, RequestHead& head, std::size_t& headBytes) {
    // Blank lines before a request are skipped, as HTTP allows.
    std::size_t start = 0;
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n')) ++start;
    const std::size_t end = HeadEnd(bytes.substr(start));
    if (end == std::string_view::npos) {
        // Skipped blank lines do not count toward the limit. Exactly 16384 bytes without an end
        // may still be waited on; one more cannot become an acceptable head.
        return bytes.size() - start > kMostHeadBytes ? HeadParse::kTooLarge : HeadParse::kIncomplete;
    }
    // A complete head can arrive in one piece and still be too long, so the limit is checked here
    // as well.
    if (end > kMostHeadBytes) return HeadParse::kTooLarge;
    const std::string_view text = bytes.substr(start, end);
    // Drops the headers of an earlier request when the object is reused. After kBad, or too many
    // headers, it may be left partly filled.
    head = RequestHead{};
    bool first = true;
    for (std::size_t at = 0; at < text.size();) {
        // The text ends with a line feed, so the search succeeds for every line.
        const std::size_t newline = text.find('\n', at);
        std::string_view line = text.substr(at, newline - at);
        at = newline + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos || line.find('\0') != std::string_view::npos) {
            return HeadParse::kBad;
        }
        if (first) {
            if (!ParseRequestLine(line, head)) return HeadParse::kBad;
            first = false;
            continue;
        }
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        // Folded lines and names with spaces are refused: peers read them differently.
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return HeadParse::kBad;
        if (head.headers.size() == kMostHeaders) return HeadParse::kTooLarge;
        head.headers.push_back({std::string(line.substr(0, colon)), std::string(Trimmed(line.substr(colon + 1)))});
    }
    // Includes the skipped blank lines, so the count reaches from the start of the caller's bytes
    // to the first byte after the head.
    headBytes = start + end;
    return HeadParse::kDone;
}

}  // namespace velmora::www
