// Tags copied to the clipboard block and pasted back.
#include "exchange/tag_clipboard.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "exchange/archive_stream.h"
#include "fake_tag_target.h"
#include "support/event_capture.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

using testing::EventCapture;
using testing::FakeTagTarget;

// Lets a test list its tags inline, as in Copy({&first, &second}). Only pointers are passed on, so
// the tags have to outlive the call, and their order becomes the order of the records in the
// block.
std::string Copy(std::initializer_list<const CTagItem*> tags) {
    const std::vector<const CTagItem*> list(tags);
    return CopyTags(list);
}

// Reads four bytes with the low byte first: the loop starts at the highest byte and shifts it up,
// so 07 00 00 00 gives 7. The cast to unsigned char keeps a byte such as 0xFF from being
// sign-extended over the other bits. The caller makes sure that offset + 3 lies inside the string.
uint32_t Le32At(const std::string& bytes, std::size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// Every field of the record set to something other than its default.
void FillAllFields(CTagItem& tag) {
    // The name mixes one-, two- and four-byte UTF-8 characters. The last one needs a surrogate
    // pair, so the 11 characters take 12 UTF-16 units in the block.
    tag.Name = "Ventil_Öl_🚰";
    tag.RegisterID = 4;
    tag.RegisterName = "4X";
    tag.Address = "40001";
    tag.EnableSubAddr = 1;
    // The top bit is set, so a detour through a signed number or a double-to-int conversion would
    // show up as a changed mask.
    tag.SubAddress = 0x80000005u;
    tag.DataType = kTypeDWord;
    tag.ModbusType = kModbusHoldingRegisters;
    tag.ModbusAddr = 120;
    // Quotes, a comma and a line break would need escaping in a text format; here they have to
    // come back untouched.
    tag.Description = "Pump \"A\", line 2\r\nnext";
    tag.EnableScaling = 1;
    tag.Scaling.Bias = -1.5;
    tag.Scaling.MinRawRange = 4;
    tag.Scaling.MaxRawRange = 20;
    // These two limits would be lost in a short decimal text or a 32-bit float: 1e-9 prints as
    // zero with six decimals, and 1e300 is beyond the float range.
    tag.Scaling.MinEngRange = 1e-9;
    tag.Scaling.MaxEngRange = 1e300;
    // A value other than 0 and 1 shows that the number itself is carried, not just whether it is
    // set.
    tag.SaveToHistory = 7;
    tag.Writable = 1;
    tag.Digital = 1;
}

// Compares the fields that travel in the block, doubles exactly, since their bits are copied and
// not rounded. ModbusID and the owner are left out because they come from the paste target. A
// field added to the record belongs both here and in FillAllFields, or the round trip does not
// cover it.
void ExpectSameRecord(const CTagItem& a, const CTagItem& b) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.RegisterID, b.RegisterID);
    EXPECT_EQ(a.RegisterName, b.RegisterName);
    EXPECT_EQ(a.Address, b.Address);
    EXPECT_EQ(a.EnableSubAddr, b.EnableSubAddr);
    EXPECT_EQ(a.SubAddress, b.SubAddress);
    EXPECT_EQ(a.DataType, b.DataType);
    EXPECT_EQ(a.ModbusType, b.ModbusType);
    EXPECT_EQ(a.ModbusAddr, b.ModbusAddr);
    EXPECT_EQ(a.Description, b.Description);
    EXPECT_EQ(a.EnableScaling, b.EnableScaling);
    EXPECT_EQ(a.Scaling.Bias, b.Scaling.Bias);
    EXPECT_EQ(a.Scaling.MinRawRange, b.Scaling.MinRawRange);
    EXPECT_EQ(a.Scaling.MaxRawRange, b.Scaling.MaxRawRange);
    EXPECT_EQ(a.Scaling.MinEngRange, b.Scaling.MinEngRange);
    EXPECT_EQ(a.Scaling.MaxEngRange, b.Scaling.MaxEngRange);
    EXPECT_EQ(a.SaveToHistory, b.SaveToHistory);
    EXPECT_EQ(a.Writable, b.Writable);
    EXPECT_EQ(a.Digital, b.Digital);
}

// The target holds a reference to the registry, so the registry must be declared before it:
// members are built in this order and destroyed in reverse. The station number 1 given to the
// target is what pasted tags report as their ModbusID.
class TagClipboardTest : public ::testing::Test {
protected:
    EventCapture events;
    CModbusRegistry registry;
    FakeTagTarget target{registry, "D1.C1.Dev1.", 1};
};

// Pins the byte layout itself, which a round trip cannot do: a change made to both copy and paste
// would still pass there, yet break the exchange of blocks with other programs.
TEST_F(TagClipboardTest, OneTagNamedFlowIsTheDocumentedBlock) {
    CTagItem flow;
    flow.Name = "Flow";
    flow.DataType = kTypeWord;
    flow.ModbusType = kModbusHoldingRegisters;
    flow.ModbusAddr = 7;
    const std::string block = Copy({&flow});
    // The size is asserted first because the reads below index into the block without a check of
    // their own.
    ASSERT_EQ(block.size(), 110u);
    // The explicit length is needed since the literal holds zero bytes; without it the string
    // would end after the F.
    EXPECT_EQ(block.substr(8, 8), std::string("F\0l\0o\0w\0", 8));
    EXPECT_EQ(block.substr(48, 2), std::string("\x5F\x00", 2)) << "the 16-bit field";
    // The offsets hold for a four-letter name only. Its text fills bytes 8 to 15, so each further
    // UTF-16 unit would move everything behind it by two bytes.
    const struct {
        std::size_t offset;
        uint32_t value;
    } fields[] = {
        {0, 1},  // count
        {4, 4},  // name length in UTF-16 units
        {20, 0}, // empty register name
        {24, 0}, // empty address
        {36, static_cast<uint32_t>(kTypeWord)},
        {40, static_cast<uint32_t>(kModbusHoldingRegisters)},
        {44, 7},
        {50, 0}, // empty description
    };
    for (const auto& field : fields) EXPECT_EQ(Le32At(block, field.offset), field.value) << "offset " << field.offset;
    // Joins two 32-bit halves, the low one first. The high half is widened to 64 bits before the
    // shift, because shifting a 32-bit value by 32 is undefined. The double at 90 ends at 98,
    // which leaves 12 bytes up to the block size of 110 for the fields after it.
    const auto doubleAt = [&](std::size_t offset) {
        return std::bit_cast<double>(uint64_t{Le32At(block, offset)} | uint64_t{Le32At(block, offset + 4)} << 32);
    };
    EXPECT_EQ(doubleAt(74), 10.0) << "MaxRawRange";
    EXPECT_EQ(doubleAt(90), 1000.0) << "MaxEngRange, the last double";
}

TEST_F(TagClipboardTest, EveryFieldComesBackInBlockOrder) {
    CTagItem first;
    FillAllFields(first);
    CTagItem second;
    second.Name = "Second";
    second.Address = "7";
    second.ModbusAddr = 5;
    const std::string block = Copy({&first, &second});
    // An empty target: the names and addresses are free, and the DWord's
    // holding registers 120-121 are free too.
    const std::vector<CTagItem*> pasted = PasteTags(block, target);
    // Stops the test here on a wrong count, as the lines below dereference both entries.
    ASSERT_EQ(pasted.size(), 2u);
    ExpectSameRecord(*pasted[0], first);
    ExpectSameRecord(*pasted[1], second);
    EXPECT_EQ(pasted[0]->GetOwner(), &target.owner);
    EXPECT_EQ(pasted[0]->ModbusID, 1) << "the station is not part of the record";
    // The registry has to hold the pasted object itself, not the source tag, which is a local of
    // this test.
    EXPECT_EQ(registry.GetTag(target.owner.GetUnit(), kModbusHoldingRegisters, 120), pasted[0]);
    EXPECT_EQ(target.list.GetCount(), 2u);
}

// Traces how clashes are resolved one tag at a time. Each pasted tag joins the target before the
// next is checked, so the second copy has to avoid both the existing tag and the first copy.
TEST_F(TagClipboardTest, PastedTagsGetFreeNamesAddressesAndRegisters) {
    CTagItem& existing = target.Add("Flow", kModbusHoldingRegisters, 10, 4, "40001");
    existing.DataType = kTypeWord;
    // Both pasted Words come from the same register as the existing one.
    const auto wordLikeFlow = [](CTagItem& tag, const char* name, uint32_t mask) {
        tag.Name = name;
        tag.RegisterID = 4;
        tag.Address = "40001";
        tag.EnableSubAddr = mask != 0;
        tag.SubAddress = mask;
        tag.DataType = kTypeWord;
        tag.ModbusType = kModbusHoldingRegisters;
        tag.ModbusAddr = 10;
    };
    CTagItem unmasked;
    wordLikeFlow(unmasked, "Flow", 0);
    CTagItem masked;
    // Names are compared without regard to case: "flow" clashes with "Flow", and "flow1" with the
    // "Flow1" just pasted, so the number goes on to 2 while the spelling of the copied name is
    // kept.
    wordLikeFlow(masked, "flow", 3);
    CTagItem noRegister;
    noRegister.Name = "Odd";
    noRegister.Address = "7";
    // With a register type the registry does not know, address 10 can stay as it is even though
    // the existing tag holds 10 among the holding registers.
    noRegister.ModbusType = 9;
    noRegister.ModbusAddr = 10;

    const std::vector<CTagItem*> pasted = PasteTags(Copy({&unmasked, &masked, &noRegister}), target);
    ASSERT_EQ(pasted.size(), 3u);
    EXPECT_EQ(pasted[0]->Name, "Flow1");
    EXPECT_EQ(pasted[1]->Name, "flow2") << "the first pasted tag is already in the list";
    EXPECT_EQ(pasted[0]->Address, "40002");
    EXPECT_EQ(pasted[1]->Address, "40001") << "a masked tag keeps its address";
    EXPECT_EQ(pasted[0]->ModbusAddr, 11);
    EXPECT_EQ(pasted[1]->ModbusAddr, 12);
    const UnitId unit = target.owner.GetUnit();
    // The tag that was there first keeps its register; only the newcomers move, to 11 and then to
    // 12.
    EXPECT_EQ(registry.GetTag(unit, kModbusHoldingRegisters, 10), &existing);
    EXPECT_EQ(registry.GetTag(unit, kModbusHoldingRegisters, 11), pasted[0]);
    EXPECT_EQ(registry.GetTag(unit, kModbusHoldingRegisters, 12), pasted[1]);
    EXPECT_EQ(pasted[2]->ModbusAddr, 10) << "an unknown register type claims nothing";
    EXPECT_EQ(target.list.GetCount(), 4u);
}

// A device tag whose register address no plug-in reads would fail in the
// gateway: it is left out, the others are pasted.
TEST_F(TagClipboardTest, TagsWithAnUnusableRegisterAddressAreSkippedAndCounted) {
    // One address is usable. The others are empty, negative, not a number, and a number of 22
    // digits that does not fit into 64 bits.
    std::vector<CTagItem> tags(5);
    const char* addresses[] = {"1", "", "-5", "abc", "7000000000000000000000"};
    for (std::size_t i = 0; i < tags.size(); ++i) {
        tags[i].Name = "T" + std::to_string(i);
        tags[i].Address = addresses[i];
        tags[i].ModbusType = 9;  // claims no server register
    }
    const std::vector<CTagItem*> pasted =
        PasteTags(Copy({&tags[0], &tags[1], &tags[2], &tags[3], &tags[4]}), target);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0]->Name, "T0");
    EXPECT_EQ(target.list.GetCount(), 1u);
    // The refusals come in block order and the summary last. Its first number counts the whole
    // block, so 5 includes the tag that was pasted.
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"T1: 'RegAddress' cannot use the value ''!",
                                                         "T2: 'RegAddress' cannot use the value '-5'!",
                                                         "T3: 'RegAddress' cannot use the value 'abc'!",
                                                         "T4: 'RegAddress' cannot use the value '7000000000000000000000'!",
                                                         "Paste: 5 tags, 4 skipped."}));
}

TEST_F(TagClipboardTest, ATextThatIsNotUtf8CopiesNothing) {
    CTagItem bad;
    // The byte 0xFF occurs nowhere in valid UTF-8, so the name has no UTF-16 form to write. The
    // result is an empty string rather than a block with a count and no record.
    bad.Name = "bad\xFF";
    EXPECT_EQ(Copy({&bad}), "");
}

// Bytes from another program may carry any text; one that a project file
// cannot hold stops the paste, naming its field.
TEST_F(TagClipboardTest, ATextWithAControlCharacterPastesNothing) {
    // The third case is U+FFFE, a noncharacter and not a control character, but it is refused with
    // the same message. It is well-formed UTF-8, so unlike a stray 0xFF it passes the copy and is
    // stopped by the paste.
    const struct {
        const char* field;
        std::function<void(CTagItem&)> spoil;
    } cases[] = {
        {"Name", [](CTagItem& tag) { tag.Name = "Pump\x01"; }},
        {"RegType", [](CTagItem& tag) { tag.RegisterName = "4X\x1F"; }},
        {"RegAddress", [](CTagItem& tag) { tag.Address = "\xEF\xBF\xBE"; }},
        {"Description", [](CTagItem& tag) { tag.Description = "two\x02lines"; }},
    };
    for (const auto& c : cases) {
        CTagItem good;
        good.Name = "Good";
        CTagItem bad;
        bad.Name = "Bad";
        c.spoil(bad);
        // The good tag comes first in the block, so an empty result shows that the texts of all
        // records are checked before a tag is added. Neither tag has an address, yet no message
        // about that appears: the text check also precedes the address check.
        EXPECT_TRUE(PasteTags(Copy({&good, &bad}), target).empty()) << c.field;
        EXPECT_EQ(events.Texts(),
                  std::vector<std::string>{"'" + std::string(c.field) + "' does not accept control characters!"});
    }
    EXPECT_EQ(target.list.GetCount(), 0u);
}

// Blocks that are not exactly a count and that many whole records.
TEST_F(TagClipboardTest, ShortOrLyingBlocksPasteNothing) {
    CTagItem first;
    FillAllFields(first);
    CTagItem second;
    second.Name = "Second";
    second.Address = "2";
    const std::string block = Copy({&first, &second});

    // Cuts the block at every length, including zero, inside the count, inside a text and exactly
    // between the two records. In that last case the first record is whole, but the count still
    // promises two.
    for (std::size_t size = 0; size < block.size(); ++size) {
        EXPECT_TRUE(PasteTags(block.substr(0, size), target).empty()) << "cut to " << size << " bytes";
    }

    // Overwrites the first four bytes, low byte first; the cast to char keeps the lowest eight
    // bits of each shifted value.
    const auto withCount = [&](uint32_t count) {
        std::string lying = block;
        for (int i = 0; i < 4; ++i) lying[i] = static_cast<char>(count >> (8 * i));
        return lying;
    };
    // The first record's name length sits right behind the count, at bytes 4 to 7. Raising it from
    // 12 to 13 makes the name swallow two bytes of the next field and shifts all later reads.
    const auto withNameLength = [&](uint32_t units) {
        std::string lying = block;
        for (int i = 0; i < 4; ++i) lying[4 + i] = static_cast<char>(units >> (8 * i));
        return lying;
    };
    std::string loneSurrogate = block;
    // Turns the first unit of the name into 0xD800, the start of a surrogate pair. The letter
    // after it cannot complete the pair, so the name has no UTF-8 form.
    loneSurrogate[8] = '\x00';
    loneSurrogate[9] = '\xD8';
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"count one more than the records", withCount(3)},
        {"count one less: bytes left over", withCount(1)},
        {"negative count", withCount(0xFFFFFFFFu)},
        {"count far beyond the block", withCount(0x7FFFFFFFu)},
        {"name longer than the block", withNameLength(0xFFFFFFFFu)},
        {"name one unit too long", withNameLength(Le32At(block, 4) + 1)},
        {"name with a lone surrogate", loneSurrogate},
        {"trailing byte", block + '\0'},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(PasteTags(c.bytes, target).empty()) << c.what;
    }
    EXPECT_EQ(target.list.GetCount(), 0u);
    // A refused block must not leave registers claimed either; the first record would have taken
    // holding register 120.
    EXPECT_EQ(registry.GetHighestAddress(target.owner.GetUnit(), kModbusHoldingRegisters), 0);
    // The counter-check: the same bytes paste when unchanged, so the refusals above come from the
    // edits alone.
    EXPECT_EQ(PasteTags(block, target).size(), 2u) << "the whole block still pastes";
}

// Six bytes are written and four are read, so the double finds two of the eight it needs. The
// failure sticks: the 16-bit read would fit into the rest but fails too, which lets a caller read
// a whole record and test the result once. AtEnd stays false because the failed reads consume
// nothing.
TEST(ArchiveReader, FailsForGoodAfterTheFirstShortRead) {
    CArchiveWriter out;
    out.WriteInt32(-5);
    out.WriteUInt16(95);
    CArchiveReader in(out.Bytes());
    int value = 0;
    ASSERT_TRUE(in.ReadInt32(value));
    EXPECT_EQ(value, -5);
    double number = 0;
    EXPECT_FALSE(in.ReadDouble(number));
    uint16_t mark = 0;
    EXPECT_FALSE(in.ReadUInt16(mark)) << "the two bytes left are not read after a failure";
    EXPECT_FALSE(in.Ok());
    EXPECT_FALSE(in.AtEnd());
}

}  // namespace
}  // namespace velmora::tool
