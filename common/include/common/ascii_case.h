#pragma once
// Letter-case-blind comparison of ASCII texts (names, header and element names).
#include <algorithm>
#include <string_view>

namespace velmora {

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of a hexadecimal digit in either case; -1 for any other character.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

inline bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char x, char y) { return UpperAscii(x) == UpperAscii(y); }) != text.end();
}

// Negative, zero or positive as a sorts before, with or after b, ignoring case.
inline int CompareIgnoreCase(std::string_view a, std::string_view b) {
    const auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
    if (ai == a.end()) return bi == b.end() ? 0 : -1;
    if (bi == b.end()) return 1;
    return static_cast<unsigned char>(UpperAscii(*ai)) < static_cast<unsigned char>(UpperAscii(*bi)) ? -1 : 1;
}

}  // namespace velmora
