/*
 * Splits an item name at its dots without copying, so the result is valid only as long as the
 * caller's text.
 */
#include "project/item_name_split.h"

namespace velmora {
namespace {

// False once there are more pieces than are kept.
bool Add(ItemNameParts& pieces, std::string_view piece) {
    if (pieces.count < ItemNameParts::kKept) pieces.parts[pieces.count] = piece;
    return ++pieces.count <= ItemNameParts::kKept;
}

}  // namespace

ItemNameParts SplitItemName(std::string_view name) {
    ItemNameParts pieces;
    for (std::size_t at = name.find('.'); at != std::string_view::npos; at = name.find('.')) {
        // Gives up at the sixth piece: "a.b.c.d.e.f.g" returns with count 6 and only a to e
        // stored.
        if (at > 0 && !Add(pieces, name.substr(0, at))) return pieces;
        name.remove_prefix(at + 1);
    }
    Add(pieces, name);
    return pieces;
}

}  // namespace velmora
