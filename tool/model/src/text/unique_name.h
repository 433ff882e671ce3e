#pragma once
// Unique names within a list: a taken name gets a number at its end, counted
// on from the number it already ends in, within a character limit.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora::tool {

inline constexpr std::size_t kMaxNameChars = 32;

// Keeps a name that `taken` refuses; else cuts it to kMaxNameChars characters,
// takes off its trailing digits and appends the first free number from their
// value plus 1 (else from 1), shortening the base to stay within the limit.
// False, with the name unchanged, when no free form exists.
bool MakeUniqueText(std::string& name, const std::function<bool(std::string_view)>& taken);

}  // namespace velmora::tool
