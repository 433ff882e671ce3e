#pragma once
// The device register a new tag is offered: past the tag entered last, and
// clear of every register (and bit) the device's tags of the same register
// kind read, so that the dialog's OK takes it as it stands.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velmora::tool {

class CTagItem;

struct TagAddressProposal {
    std::string address;
    uint32_t mask = 0;  // the one bit of a masked tag
};

// `last` holds the register kind, address, data type and mask of the tag
// entered last, and whether it was masked; `tags` are the device's tags.
// The first address of the kind ("1", bit 0 when masked) when the device has
// no tag of that kind or nothing was entered; otherwise the first address past
// the last tag's registers, or the next bit of its register when masked; then
// moved on past every register or bit in use. None when the last address is
// not a plain number or nothing is free up to the highest address.
std::optional<TagAddressProposal> ProposeTagAddress(const CTagItem& last, std::span<CTagItem* const> tags);

}  // namespace velmora::tool
