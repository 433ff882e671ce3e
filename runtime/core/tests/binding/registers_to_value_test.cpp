// Values built from registers a master wrote: word orders, Float2Long, scaling,
// bit fields, coverage, and the device write order that reads back unchanged.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "binding_project.h"
#include "project/run_device.h"
#include "project/value_convert.h"

namespace velmora {
namespace {

using test::LoadBindingProject;
using test::Project;
using test::WordOrder;

// Builds tag values from runs of registers and checks their type, number and bits, or that none is
// built. A case loads a project whose only device tag carries the attributes under test, then
// hands ValueFromRegisters a start address and the words from there on. The outcome depends on the
// tag's attributes, the project's word order and, for bit fields, the value the tag already holds.
// The last test feeds the built value back through UpdateValue, as a reading from the device would
// arrive.
struct Built {
    bool ok = false;
    OwnedTagValue value;
};

// One device tag at ModbusAddr 10 on a device with the given attributes.
class RegistersToValue {
public:
    // The placement shares one XML element with tagAttributes, so another area or address has to
    // replace the last argument; repeating ModbusAddr in tagAttributes would give the element the
    // same attribute twice.
    RegistersToValue(const std::string& tagAttributes, const std::string& deviceAttributes = "", WordOrder order = {},
                     const std::string& placement = "ModbusType=\"3\" ModbusAddr=\"10\"")
        : m_tree(LoadBindingProject(
              Project(test::DriverElement("absent", "<Device DeviceID=\"1\" Name=\"D\" " + deviceAttributes +
                                                        "><Tags><Tag ItemID=\"T\" " + placement + " " +
                                                        tagAttributes + "/></Tags></Device>")),
              order)) {}

    CRunTag& Tag() { return m_tree->Driver(0).Channel(0).Device(0).Tag(0); }

    // The start uses the numbering of ModbusAddr, so words[0] at start 10 is the first register of
    // a tag placed at 10.
    Built Build(int start, const std::vector<uint16_t>& words) {
        Built built;
        built.ok = Tag().ValueFromRegisters(start, words, built.value.Get());
        return built;
    }

private:
    std::unique_ptr<CRunProjectTree> m_tree;
};

// Gives the high half first: 2.5f has the bits 0x40200000 and becomes {0x4020, 0x0000}. This fits
// only cases whose order begins with 1; low-word-first cases spell out their words.
std::vector<uint16_t> FloatWords(float number) {
    const auto bits = std::bit_cast<uint32_t>(number);
    return {static_cast<uint16_t>(bits >> 16), static_cast<uint16_t>(bits)};
}

TEST(ValueFromRegisters, NumbersFollowWordOrderFloat2LongAndScaling) {
    struct Case {
        const char* name;
        const char* tag;
        // The first number is littleEndian, where 1 means the high word comes first; the second is
        // float2Long, where 1 means the words hold an integer instead of float bits.
        WordOrder order;
        std::vector<uint16_t> words;
        double number;  // in the tag's type
    };
    // With scaling on, the tag gets a hundredth of the number in the registers: 500 gives 5 and
    // 250.0 gives 2.5. Integer types then drop the fraction, so 999.99 gives 9.
    const char* kScaledWord = "DataType=\"2\" EnableScaling=\"1\"";
    // In the low-word-first Long case, 0xFC22 and 0xFFFF join to 0xFFFFFC22, which is -990 as an
    // integer; a hundredth is -9.9, cut toward zero to -9.
    const Case cases[] = {
        // 3.14 + 0.005 engineering is 0.03145 raw, truncated toward zero.
        {"3.14 as float into scaled Word", kScaledWord, {1, 0}, FloatWords(3.14f), 0},
        {"500 as float into scaled Word", kScaledWord, {1, 0}, FloatWords(500.0f), 5},
        {"500 as integer into scaled Word", kScaledWord, {1, 1}, {0, 500}, 5},
        {"-500 as float into scaled Short", "DataType=\"3\" EnableScaling=\"1\"", {1, 0}, FloatWords(-500.0f), -5},
        {"-990 low word first into scaled Long", "DataType=\"5\" EnableScaling=\"1\"", {0, 1}, {0xFC22, 0xFFFF}, -9},
        {"999.99 into scaled DWord", "DataType=\"4\" EnableScaling=\"1\"", {1, 0}, FloatWords(999.99f), 9},
        {"Float bits", "DataType=\"6\"", {1, 0}, FloatWords(2.5f), 2.5},
        {"Float bits low word first", "DataType=\"6\"", {0, 0}, {0x0000, 0x4020}, 2.5},
        {"Float2Long", "DataType=\"6\"", {1, 1}, {0xFFFF, 0xFFFD}, -3},
        {"Float scaled", "DataType=\"6\" EnableScaling=\"1\"", {1, 0}, FloatWords(250.0f), 2.5},
        {"Double most significant first", "DataType=\"7\"", {1, 0}, {0x3FF8, 0, 0, 0}, 1.5},
        {"Double scaled", "DataType=\"7\" EnableScaling=\"1\"", {1, 0}, {0x3FF8, 0, 0, 0}, 0.015},
        {"Double least significant first", "DataType=\"7\"", {0, 0}, {0, 0, 0, 0x3FF8}, 1.5},
    };
    for (const Case& c : cases) {
        // Word order belongs to the project and is given at load time, so a case needs a project
        // of its own.
        RegistersToValue fixture(c.tag, "", c.order);
        const Built built = fixture.Build(10, c.words);
        ASSERT_TRUE(built.ok) << c.name;
        EXPECT_EQ(built.value.Get().type, fixture.Tag().DataType()) << c.name;
        // The expected number is first stored in the tag's own type, so two values of one type are
        // compared and not a Word with a double.
        OwnedTagValue expected(fixture.Tag().DataType());
        SetValueFromDouble(expected.Get(), c.number);
        EXPECT_TRUE(TagValuesEqual(built.value.Get(), expected.Get())) << c.name;
    }
}

TEST(ValueFromRegisters, PlainTypesAndBitFields) {
    RegistersToValue boolean("DataType=\"1\"");
    // The whole register decides: 0x100 has an empty low byte and still gives 1.
    EXPECT_EQ(boolean.Build(10, {0x100}).value.Get().value.boolean, 1);
    EXPECT_EQ(boolean.Build(10, {0}).value.Get().value.boolean, 0);
    // Scaling must not shrink a Boolean to 0: a hundredth of 7 would be cut to 0 as an integer,
    // yet the result is 1.
    RegistersToValue scaledBoolean("DataType=\"1\" EnableScaling=\"1\"");
    EXPECT_EQ(scaledBoolean.Build(10, {7}).value.Get().value.boolean, 1);

    // Mask 0x0030 (SubAddress 48 with Version 1), shift 4: the register lands in bits 4-5.
    RegistersToValue field("DataType=\"2\" EnableSubAddr=\"1\" SubAddress=\"48\"");
    // Bits outside the mask come from the tag's current value, so it needs one before the build.
    TagValue current{};
    current.type = kTypeWord;
    current.value.word = 0x00F0;
    field.Tag().UpdateValue(&current, kQualityGood);
    // (0x00F0 & ~0x0030) | (1 << 4) = 0x00C0 | 0x0010 = 0x00D0.
    EXPECT_EQ(field.Build(10, {1}).value.Get().value.word, 0x00D0);
    // Bits of the register that do not fit the two-bit field are cut off, so 0xFFFF sets bits 4-5
    // and nothing above them.
    EXPECT_EQ(field.Build(10, {0xFFFF}).value.Get().value.word, 0x00F0);

    // A DWord bit field takes one register but needs both covered.
    RegistersToValue wide("DataType=\"4\" EnableSubAddr=\"1\" SubAddress=\"983040\"");
    // 983040 is 0x000F0000, a shift of 16: the first register's 5 becomes 0x00050000 and the 9 is
    // ignored.
    EXPECT_EQ(wide.Build(10, {5, 9}).value.Get().value.dword, 0x00050000u);
    EXPECT_FALSE(wide.Build(10, {5}).ok);
}

TEST(ValueFromRegisters, PartialCoverageBuildsNothing) {
    RegistersToValue dword("DataType=\"4\"");
    EXPECT_TRUE(dword.Build(10, {1, 2}).ok);
    // Registers 9 to 11 contain the tag's 10 and 11; the extra word in front is skipped.
    EXPECT_TRUE(dword.Build(9, {0, 1, 2}).ok);
    EXPECT_FALSE(dword.Build(11, {1, 2}).ok);  // starts after the tag
    EXPECT_FALSE(dword.Build(9, {1, 2}).ok);   // ends inside it
    EXPECT_FALSE(dword.Build(10, {1}).ok);

    // A String tag is refused even with 128 registers on offer.
    RegistersToValue text("DataType=\"8\"");
    EXPECT_FALSE(text.Build(10, std::vector<uint16_t>(128, 0x4141)).ok);
    // Address 0 means the tag has no registers, so a run starting at 0 does not match it.
    RegistersToValue noAddress("DataType=\"2\"", "", {}, "ModbusType=\"3\" ModbusAddr=\"0\"");
    EXPECT_FALSE(noAddress.Build(0, {1, 2}).ok);
    // The address alone is not enough: a tag of type 4 is refused here, while types 3 and 0 are
    // accepted.
    RegistersToValue otherArea("DataType=\"2\"", "", {}, "ModbusType=\"4\" ModbusAddr=\"10\"");
    EXPECT_FALSE(otherArea.Build(10, {1}).ok);
    RegistersToValue coil("DataType=\"1\"", "", {}, "ModbusType=\"0\" ModbusAddr=\"10\"");
    EXPECT_TRUE(coil.Build(10, {1}).ok);
}

// A master's value goes to the device in its write order; the device's reading
// order gives the master's value back.
TEST(ValueFromRegisters, DeviceOrderReadsBackUnchanged) {
    struct Case {
        const char* name;
        const char* tag;
        const char* device;
        std::vector<uint16_t> words;
    };
    // The words must change when reordered, as 0x1234 becomes 0x3412 under WordSwap. A pattern
    // like 0x1111 would look the same and prove nothing.
    const Case cases[] = {
        {"DWordSwap 5", "DataType=\"4\"", "DWordSwap=\"5\"", {0x1122, 0x3344}},
        {"DWordSwap 6", "DataType=\"4\"", "DWordSwap=\"6\"", {0x1122, 0x3344}},
        {"DWordSwap 7 Long", "DataType=\"5\"", "DWordSwap=\"7\"", {0x8122, 0x3344}},
        {"WordSwap", "DataType=\"2\"", "WordSwap=\"1\"", {0x1234}},
        {"FloatSwap 5", "DataType=\"6\"", "FloatSwap=\"5\"", FloatWords(-12.75f)},
        {"FloatSwap 6", "DataType=\"6\"", "FloatSwap=\"6\"", FloatWords(-12.75f)},
        {"Double FloatSwap 3", "DataType=\"7\"", "FloatSwap=\"3\"", {0x4029, 0x8000, 0x1234, 0x5678}},
        {"Double FloatSwap 4", "DataType=\"7\"", "FloatSwap=\"4\"", {0x4029, 0x8000, 0x1234, 0x5678}},
        {"Double FloatSwap 7", "DataType=\"7\"", "FloatSwap=\"7\"", {0x4029, 0x8000, 0x1234, 0x5678}},
    };
    for (const Case& c : cases) {
        // Both tags get the same words; the one on a device without swap attributes supplies the
        // master's value as reference.
        RegistersToValue plain(c.tag, "", {1, 0});
        RegistersToValue swapped(c.tag, c.device, {1, 0});
        const Built master = plain.Build(10, c.words);
        const Built sent = swapped.Build(10, c.words);
        ASSERT_TRUE(master.ok && sent.ok) << c.name;
        // Without this check, a swap attribute that had no effect in either direction would pass
        // the comparison below.
        EXPECT_NE(sent.value.Get().value.raw, master.value.Get().value.raw) << c.name << ": not reordered";
        // UpdateValue applies the device's reading order, which must undo the write order. For a
        // two-byte swap both are the same step, but DWordSwap 5 has to be written with order 6.
        swapped.Tag().UpdateValue(&sent.value.Get(), kQualityGood);
        EXPECT_EQ(swapped.Tag().Snapshot().value.Get().value.raw, master.value.Get().value.raw) << c.name;
    }
}

}  // namespace
}  // namespace velmora
