#pragma once
// The "TarnItem" clipboard block: a 32-bit count, then that many tag records.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tool {

class CTagItem;
class ITagPasteTarget;

// The block of the tags in the given order; empty when a text of a tag is not
// UTF-8 and so cannot be written.
std::string CopyTags(std::span<const CTagItem* const> tags);

// Pastes the block's tags into the target: each gets a unique name in the
// owner's list, an unmasked tag a unique address in the device, and then a
// Modbus address by its register type. Nothing is pasted unless the block is
// exactly the count and that many whole records, none of whose texts holds a
// control character (logged, naming the field). A device tag whose register
// address no plug-in reads is skipped, logged with the count of skipped tags.
// Returns the new tags in block order.
std::vector<CTagItem*> PasteTags(std::string_view block, ITagPasteTarget& target);

}  // namespace velmora::tool
