/*
 * Cuts the text at each separator: "a,,b," at "," gives "a", "b" and a last empty piece.
 */
#include "project/split_string.h"

namespace velmora {

SplitString::SplitString(std::string_view text, std::string_view separator) {
    // An empty separator is found at position 0 every time, so the loop below would never end.
    if (separator.empty()) {
        m_parts.emplace_back(text);
        return;
    }
    for (;;) {
        const size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        if (at > 0) m_parts.emplace_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    m_parts.emplace_back(text);
}

const std::string& SplitString::GetPart(int index) const {
    static const std::string kEmpty;
    if (index < 0 || index >= GetCount()) return kEmpty;
    return m_parts[index];
}

}  // namespace velmora
