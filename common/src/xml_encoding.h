#pragma once
// Byte-level encoding of XML files: detection on load, encoding on save.
#include <optional>
#include <string>
#include <string_view>

namespace velmora::xml {

// File bytes to UTF-8 text (without byte-order mark). Detection order: a
// byte-order mark, the declaration's encoding, UTF-8 validity. Empty optional
// when the bytes cannot be read as any of them.
std::optional<std::string> DecodeFileBytes(std::string_view bytes, std::string& error);

// The encoding named by a declaration at the start of the text, lower case; empty when none.
std::string DeclaredEncoding(std::string_view text);

}  // namespace velmora::xml
