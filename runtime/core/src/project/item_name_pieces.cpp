/*
 * Cuts an item name at its dots into views of the caller's text, which must outlive the result.
 */
#include "project/item_name_pieces.h"

namespace velmora {
namespace {

// False once there are more pieces than are kept.
bool Add(ItemNamePieces& pieces, std::string_view piece) {
    if (pieces.count < ItemNamePieces::kKept) pieces.parts[pieces.count] = piece;
    return ++pieces.count <= ItemNamePieces::kKept;
}

}  // namespace

ItemNamePieces SplitItemName(std::string_view name) {
    ItemNamePieces pieces;
    // A dot at the very front marks an empty piece, which is dropped: ".a..b." gives a, b and the
    // empty last piece.
    for (std::size_t at = name.find('.'); at != std::string_view::npos; at = name.find('.')) {
        if (at > 0 && !Add(pieces, name.substr(0, at))) return pieces;
        name.remove_prefix(at + 1);
    }
    Add(pieces, name);
    return pieces;
}

}  // namespace velmora
