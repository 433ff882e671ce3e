#pragma once
// The runtime's splitter: pieces between separators in order, empty pieces
// dropped except the piece after the last separator, which is always kept.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class SplitString {
public:
    SplitString(std::string_view text, std::string_view separator);

    int GetCount() const { return static_cast<int>(m_parts.size()); }
    // The piece, or the empty text when the index is out of range.
    const std::string& GetPart(int index) const;

private:
    std::vector<std::string> m_parts;
};

}  // namespace velmora
