#pragma once
// The bytes of one SOAP request: the header block, exactly as gateways expect
// it (no Host, no Content-Type), and the UTF-8 body right after it.
#include <optional>
#include <string>
#include <string_view>

namespace velmora::client {

inline constexpr const char* kXmlDaNamespace = "http://opcfoundation.org/webservices/XMLDA/1.0/";
// The header block's room, as the gateways' parsers size it.
inline constexpr std::size_t kMaxHeaderBlock = 1023;

// None when the URL holds a blank or a control character, or the header
// block would exceed kMaxHeaderBlock.
std::optional<std::string> BuildRequestBlock(std::string_view url, std::string_view method, std::string_view body);

}  // namespace velmora::client
