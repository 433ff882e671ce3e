/*
 * Splits once in the constructor and keeps copies of the parts, so the source text may go away
 * afterwards.
 */
#include "text/split_string.h"

#include "common/number_text.h"

namespace velmora::tool {

SplitString::SplitString(std::string_view text, std::string_view separator)
{
    // An empty separator is found at every position without moving start, so the loop below would
    // never end.
    if (separator.empty()) {
        m_parts.emplace_back(text);
        return;
    }
    std::size_t start = 0;
    for (std::size_t found = text.find(separator); found != std::string_view::npos;
         found = text.find(separator, start)) {
        m_parts.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    // The rest after the last separator, even when empty: "a," gives "a" and "".
    m_parts.emplace_back(text.substr(start));
}

std::string SplitString::GetPart(std::size_t index) const
{
    return index < m_parts.size() ? m_parts[index] : std::string();
}

double SplitString::GetPartAsDouble(std::size_t index) const
{
    return index < m_parts.size() ? TextToDouble(m_parts[index]) : 0.0;
}

}  // namespace velmora::tool
