/*
 * Builds the whole request in one string, head first and body last, or nothing when the URL, the
 * method or the size of the head does not fit.
 */
#include "transport/request_block.h"

#include <algorithm>

namespace velmora::client {
namespace {

bool FitsRequestLine(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Without the cast, a signed char would make bytes from 0x80 up negative, and they would
        // be refused.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

}  // namespace

std::optional<std::string> BuildRequestBlock(std::string_view url, std::string_view method, std::string_view body) {
    if (url.empty() || !FitsRequestLine(url) || !FitsRequestLine(method)) return std::nullopt;
    std::string head;
    head.append("POST ").append(url).append(" HTTP/1.1\r\n");
    head.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    head.append("Connection: close\r\n");
    head.append("SOAPAction: \"").append(kXmlDaNamespace).append(method).append("\"\r\n");
    head.append("\r\n");
    // Measured before the body is added: a head of 1023 bytes passes, 1024 does not.
    if (head.size() > kMaxHeaderBlock) return std::nullopt;
    head.append(body);
    return head;
}

}  // namespace velmora::client
