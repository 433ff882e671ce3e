#pragma once
// Character counts of UTF-8 texts (a character is a code point).
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

std::size_t Utf8Length(std::string_view text);
// The first maxChars characters of the text.
std::string Utf8Prefix(std::string_view text, std::size_t maxChars);

}  // namespace velmora
