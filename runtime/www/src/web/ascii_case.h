/*
 * Compares text after raising only a to z, independent of the locale; bytes outside ASCII must
 * match exactly.
 */
#pragma once
// Letter-case-blind comparison of ASCII names (header and element names).
#include <algorithm>
#include <string_view>

namespace velmora::www {

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes come first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

inline bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    // An empty part is found in any text except an empty one.
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char x, char y) { return UpperAscii(x) == UpperAscii(y); }) != text.end();
}

}  // namespace velmora::www
