/*
 * Checks by table which address, and for a masked tag which bit, ProposeTagAddress offers after
 * the tag entered last. Each row is turned into real tags, the test owns them, and the function
 * sees the device as a list of raw pointers. The answer is compared as address text and as a mask
 * with a single bit set.
 */
#include "tag/address_proposal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

// The two kinds only have to differ: a tag of one kind must not block the same address for the
// other.
constexpr int kHolding = 3;
constexpr int kCoil = 0;

// A tag of the device: register kind, address, data type and the bit of a masked one (-1: none).
struct Held {
    int registerId;
    const char* address;
    int dataType;
    int bit;
};

std::unique_ptr<CTagItem> MakeTag(const Held& held) {
    auto tag = std::make_unique<CTagItem>();
    tag->RegisterID = held.registerId;
    tag->Address = held.address;
    tag->DataType = held.dataType;
    // Bit 3 becomes the mask 1u << 3 = 8, while -1 leaves the tag unmasked with an empty mask.
    tag->EnableSubAddr = held.bit >= 0 ? 1 : 0;
    tag->SubAddress = held.bit >= 0 ? 1u << held.bit : 0;
    return tag;
}

// A Float at 14 fills 14 and 15, so 16 comes next. If another Float begins at 17, register 16
// alone is too small for a Float and the offer is 19. Use by masked and whole tags excludes each
// other: a Float at 98 also fills 99, so no further bit of 99 is offered and the search goes on to
// 100, bit 0.
TEST(AddressProposal, ANewTagIsOfferedTheFirstRegisterOrBitPastTheLastTagThatNoTagOfItsKindUses) {
    const struct {
        const char* what;
        // It need not be on the device. When no tag of its kind is there, the offer starts at
        // address 1 whatever this address says.
        Held last;  // the tag entered last
        std::vector<Held> device;
        const char* address;  // none: nothing proposed
        // With -1 the mask of the proposal is not checked.
        int bit;
    } cases[] = {
        {"past a Float's two registers", {kHolding, "14", kTypeFloat, -1}, {{kHolding, "14", kTypeFloat, -1}}, "16", -1},
        {"past a Double's four", {kHolding, "14", kTypeDouble, -1}, {{kHolding, "14", kTypeDouble, -1}}, "18", -1},
        {"past a Word taken there",
         {kHolding, "14", kTypeFloat, -1},
         {{kHolding, "14", kTypeFloat, -1}, {kHolding, "16", kTypeWord, -1}},
         "17", -1},
        {"clear of a Float that begins inside",
         {kHolding, "14", kTypeFloat, -1},
         {{kHolding, "14", kTypeFloat, -1}, {kHolding, "17", kTypeFloat, -1}},
         "19", -1},
        {"a masked register is in use for a whole one",
         {kHolding, "14", kTypeWord, -1},
         {{kHolding, "14", kTypeWord, -1}, {kHolding, "15", kTypeWord, 0}},
         "16", -1},
        {"other register kinds leave it free",
         {kHolding, "14", kTypeFloat, -1},
         {{kHolding, "14", kTypeFloat, -1}, {kCoil, "16", kTypeBoolean, -1}},
         "16", -1},
        {"the next bit of a masked tag", {kHolding, "99", kTypeWord, 3}, {{kHolding, "99", kTypeWord, 3}}, "99", 4},
        {"a bit in use is passed over",
         {kHolding, "99", kTypeWord, 3},
         {{kHolding, "99", kTypeWord, 3}, {kHolding, "99", kTypeWord, 4}},
         "99", 5},
        {"past a Word's last bit", {kHolding, "99", kTypeWord, 15}, {{kHolding, "99", kTypeWord, 15}}, "100", 0},
        {"past a DWord's last bit", {kHolding, "50", kTypeDWord, 31}, {{kHolding, "50", kTypeDWord, 31}}, "52", 0},
        {"no bit of a register a whole tag reads",
         {kHolding, "99", kTypeWord, 3},
         {{kHolding, "99", kTypeWord, 3}, {kHolding, "98", kTypeFloat, -1}},
         "100", 0},
        {"the first tag of its kind on the device", {kHolding, "14", kTypeFloat, -1}, {{kCoil, "1", kTypeBoolean, -1}}, "1", -1},
        {"the first masked tag", {kHolding, "99", kTypeWord, 3}, {}, "1", 0},
        {"nothing entered yet", {kHolding, "", kTypeWord, -1}, {{kHolding, "1", kTypeFloat, -1}}, "3", -1},
        {"an address that is no plain number", {kHolding, "0x10", kTypeWord, -1}, {{kHolding, "1", kTypeWord, -1}}, nullptr, -1},
        {"nothing free up to the highest address",
         {kHolding, "65535", kTypeFloat, -1},
         {{kHolding, "65535", kTypeFloat, -1}},
         nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CTagItem> last = MakeTag(c.last);
        std::vector<std::unique_ptr<CTagItem>> owned;
        std::vector<CTagItem*> device;
        // The tags live on the heap, so the raw pointers stay valid when the vector of owners
        // grows.
        for (const Held& held : c.device) device.push_back(owned.emplace_back(MakeTag(held)).get());
        const std::optional<TagAddressProposal> proposed = ProposeTagAddress(*last, device);
        if (!c.address) {
            // Compared as text so that a failure prints the address that was offered against
            // expectation.
            EXPECT_EQ(proposed.has_value() ? proposed->address : "none", "none");
            continue;
        }
        ASSERT_TRUE(proposed.has_value());
        EXPECT_EQ(proposed->address, c.address);
        if (c.bit >= 0) EXPECT_EQ(proposed->mask, 1u << c.bit);
    }
}

}  // namespace
}  // namespace velmora::tool
