#pragma once
// The tool's text splitting: empty parts are kept, so n separators give n + 1 parts.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tool {

class SplitString {
public:
    SplitString(std::string_view text, std::string_view separator);

    std::size_t GetCount() const { return m_parts.size(); }
    // The empty text beyond the count.
    std::string GetPart(std::size_t index) const;
    // The part's leading number, 0 beyond the count.
    double GetPartAsDouble(std::size_t index) const;
    const std::vector<std::string>& Parts() const { return m_parts; }

private:
    std::vector<std::string> m_parts;
};

}  // namespace velmora::tool
