#pragma once
// Characters of a set taken off both ends of a text.
#include <string>
#include <string_view>

namespace velmora::tool {

inline constexpr std::string_view kBlankChars = " \t\r\n";

std::string TrimChars(std::string_view text, std::string_view chars = kBlankChars);

}  // namespace velmora::tool
