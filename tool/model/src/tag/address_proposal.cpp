/*
 * Searches upwards for the first register, or single mask bit, that a new tag can take. The start
 * lies just past the tag entered last; from there each pass compares the candidate with the
 * device's tags of the same register kind and either returns it or moves it forward. Since the
 * candidate never moves back, the search ends at the highest address.
 */
#include "tag/address_proposal.h"

#include <bit>
#include <vector>

#include "common/number_text.h"
#include "framework/address_text.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

constexpr long long kFirstAddress = 1;
constexpr long long kHighestAddress = 65536;

// The registers a tag reads, by the address number rule; none without a number.
struct Registers {
    long long first = 0;
    long long last = 0;
    // Both ends are inclusive: 10 to 11 overlaps 11 to 12 but not 12 to 13.
    bool Overlaps(long long from, long long to) const { return first <= to && from <= last; }
};

std::optional<Registers> RegistersOf(const CTagItem& tag) {
    const long long first = drivers::CAddressText(tag.Address).ToNumber();
    if (first < kFirstAddress) return std::nullopt;
    return Registers{first, first + tag.GetRegisterCount() - 1};
}

}  // namespace

std::optional<TagAddressProposal> ProposeTagAddress(const CTagItem& last, std::span<CTagItem* const> tags) {
    std::vector<const CTagItem*> sameKind;
    for (const CTagItem* tag : tags) {
        if (tag->RegisterID == last.RegisterID) sameKind.push_back(tag);
    }
    // Zero means that no mask applies, either because it is off or because the data type has no
    // mask bits; whole registers are then proposed.
    const int bits = last.EnableSubAddr ? MaskBitCountOf(last.DataType) : 0;
    const long long count = last.GetRegisterCount();
    long long address = kFirstAddress;
    int bit = 0;
    if (!sameKind.empty() && !last.Address.empty()) {
        if (!CTagItem::IsDigitText(last.Address)) return std::nullopt;
        const std::optional<long long> lastAddress = ParseInteger(last.Address);
        if (!lastAddress) return std::nullopt;
        address = *lastAddress;
        // The 32-bit case stands apart because shifting a 32-bit value by 32 is undefined.
        const uint32_t lastMask = bits == 32 ? last.SubAddress : last.SubAddress & ((1u << bits) - 1u);
        // With 16 bits, mask 0x0005 has width 3 and leads to bit 3, while 0x8000 gives 16 and
        // moves to the next register. An empty mask also moves on.
        bit = lastMask != 0 ? static_cast<int>(std::bit_width(lastMask)) : bits;  // past the highest bit
        if (bit >= bits) {
            address += count;
            bit = 0;
        }
    }
    // The last register must fit too: with a count of 2, address 65536 would end at 65537 and is
    // refused.
    while (address + count - 1 <= kHighestAddress) {
        const long long end = address + count - 1;
        const CTagItem* whole = nullptr;
        bool bitTaken = false;
        for (const CTagItem* tag : sameKind) {
            const std::optional<Registers> used = RegistersOf(*tag);
            if (!used || !used->Overlaps(address, end)) continue;
            // A masked tag on the same register leaves its other bits to a masked tag.
            if (bits > 0 && tag->EnableSubAddr && used->first == address) {
                bitTaken = bitTaken || (tag->SubAddress >> bit & 1u) != 0;
            } else if (!whole || used->last > RegistersOf(*whole)->last) {
                whole = tag;
            }
        }
        // Tested before the bit, since no bit of a register helps when another tag blocks it as a
        // whole.
        if (whole) {
            address = RegistersOf(*whole)->last + 1;
            bit = 0;
        } else if (bitTaken) {
            if (++bit >= bits) {
                address += count;
                bit = 0;
            }
        } else {
            return TagAddressProposal{std::to_string(address), bits > 0 ? 1u << bit : last.SubAddress};
        }
    }
    return std::nullopt;
}

}  // namespace velmora::tool
