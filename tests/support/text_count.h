#pragma once
// How often a text occurs in another, overlapping occurrences included.
#include <cstddef>
#include <string_view>

namespace velmora::testing {

inline std::size_t Occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace velmora::testing
