#pragma once
// XML texts compared without the attribute values that differ from one run
// to the next (numbers handed out anew, clock times).
#include <initializer_list>
#include <string>
#include <string_view>

namespace velmora::testing {

// The text with the values of the attributes of these names emptied:
// ` name="..."` becomes ` name=""`.
inline std::string WithEmptyAttributes(std::string text, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        const std::string opening = std::string(" ").append(name).append("=\"");
        for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at)) {
            const std::size_t start = at + opening.size();
            const std::size_t end = text.find('"', start);
            if (end == std::string::npos) break;
            text.erase(start, end - start);
            at = start;
        }
    }
    return text;
}

}  // namespace velmora::testing
