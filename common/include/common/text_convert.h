#pragma once
// Conversions between UTF-8, UTF-16 and the file code page (UTF-8 on Linux).
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Empty optional when the input is not valid UTF-8 (or UTF-16).
std::optional<std::u16string> Utf8ToWide(std::string_view utf8);
std::optional<std::string> WideToUtf8(std::u16string_view wide);
std::optional<std::string> WideToFileCodePage(std::u16string_view wide);

// UTF-8 bytes to the file functions' code page; empty optional on invalid input.
std::optional<std::string> Utf8ToNarrow(std::string_view utf8);

bool IsValidUtf8(std::string_view bytes);

// The leading decimal number of a UTF-16 text (its first 255 characters), as
// the C library reads it; 0 when there is none. Safe on any thread.
double WideToDouble(std::u16string_view wide);

}  // namespace velmora
