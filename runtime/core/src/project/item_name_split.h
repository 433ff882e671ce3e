#pragma once
// The pieces of an item name split at '.', the way SplitString splits it
// (empty pieces dropped, except the last), without copying: views of the first
// five pieces and their count, which stops at six ("more than five").
#include <array>
#include <string_view>

namespace velmora {

struct ItemNameParts {
    static constexpr int kKept = 5;

    std::array<std::string_view, kKept> parts{};
    int count = 0;  // 1 to kKept + 1

    // The piece, or the empty text when the index is out of range.
    std::string_view Part(int index) const { return index >= 0 && index < count && index < kKept ? parts[index] : ""; }
};

ItemNameParts SplitItemName(std::string_view name);

}  // namespace velmora
