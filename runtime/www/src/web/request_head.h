#pragma once
// The head of an HTTP/1.x request as it arrives on a connection: the request
// line and the header lines up to the blank line. Lines may end in CRLF or LF.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/web_request.h"

namespace velmora::www {

inline constexpr std::size_t kMostHeadBytes = 16 * 1024;
inline constexpr std::size_t kMostHeaders = 64;

struct RequestHead {
    std::string method;
    std::string target;
    int minorVersion = 1;  // HTTP/1.<minorVersion>
    std::vector<RequestHeader> headers;

    std::optional<std::string> Header(std::string_view name) const;
    // The number of headers with the name, in any letter case.
    int Count(std::string_view name) const;
    // Whether the connection stays open after the reply (HTTP/1.1 unless
    // "Connection: close"; HTTP/1.0 only with "Connection: keep-alive").
    bool KeepsAlive() const;
};

enum class HeadParse { kIncomplete, kDone, kBad, kTooLarge };

// Parses the head at the start of the bytes; on kDone sets the head and the
// number of bytes it took.
HeadParse ParseRequestHead(std::string_view bytes, RequestHead& head, std::size_t& headBytes);

}  // namespace velmora::www
