// Texts written to a tag (XML-DA Write, scripts) in the tag's type and the
// device's write order.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "binding_project.h"
#include "command/value_from_text.h"
#include "common/language_table.h"
#include "common/outside_text.h"
#include "project/byte_order.h"
#include "project/run_device.h"

namespace velmora {
namespace {

using test::LoadBindingProject;
using test::Project;

// Converts texts with ValueFromText and checks the value that would be handed to the driver: its
// type, its raw bits after scaling and device reordering, or its bytes for strings. Each fixture
// loads a project with one device tag. Some results depend on what the tag read before, as bit
// fields merge into the current value and strings follow the encoding last seen from the device;
// those tests call UpdateValue first.
class TextFixture {
public:
    TextFixture(const std::string& tagAttributes, const std::string& deviceAttributes = "")
        : m_tree(LoadBindingProject(Project(test::DriverElement(
              "absent", "<Device DeviceID=\"1\" Name=\"D\" " + deviceAttributes +
                            "><Tags><Tag ItemID=\"T\" ModbusType=\"3\" ModbusAddr=\"10\" " + tagAttributes +
                            "/></Tags></Device>")))) {}
    CRunTag& Tag() { return m_tree->Driver(0).Channel(0).Device(0).Tag(0); }

private:
    std::unique_ptr<CRunProjectTree> m_tree;
};

TEST(ValueFromText, ConvertsByTypeScalingAndDeviceOrder) {
    struct Case {
        const char* name;
        const char* tag;
        const char* device;
        const char* text;
        uint16_t type;  // of the value handed on
        // Covers the whole value field, so the bits above a narrow type must be zero: a Short of
        // -2 is 0xFFFE and not sign-extended.
        uint64_t raw;
    };
    // Integers are cut to the tag's width: 65537 is 0x10001 and leaves 1 in a Word, and 256 leaves
    // a zero low byte, so the Boolean is 0. Scaling divides by 100 and drops the fraction, 555 to
    // 5 and -555 to -5. A reordered Float travels as a DWord, since its bits no longer form the
    // number: 1.0f is 0x3F800000 and order 4 exchanges the halves to 0x00003F80. A Double keeps
    // its type even when reordered.
    const Case cases[] = {
        {"Boolean low byte", "DataType=\"1\"", "", "256", kTypeBoolean, 0},
        {"Boolean", "DataType=\"1\"", "", "3", kTypeBoolean, 1},
        {"Word truncated", "DataType=\"2\"", "", "65537", kTypeWord, 1},
        {"Short negative", "DataType=\"3\"", "", "-2", kTypeShort, 0xFFFE},
        {"Word swapped", "DataType=\"2\"", "WordSwap=\"1\"", "4660", kTypeWord, 0x3412},
        {"Word scaled", "DataType=\"2\" EnableScaling=\"1\"", "", "555", kTypeWord, 5},
        {"Long scaled negative", "DataType=\"5\" EnableScaling=\"1\"", "", "-555", kTypeLong, 0xFFFFFFFB},
        {"DWord order 5 inverted", "DataType=\"4\"", "DWordSwap=\"5\"", "287454020", kTypeDWord,
         ReorderDWord(0x11223344, 6)},
        {"DWord order 4", "DataType=\"4\"", "DWordSwap=\"4\"", "287454020", kTypeDWord, 0x33441122},
        {"not a number", "DataType=\"4\"", "", "abc", kTypeDWord, 0},
        {"leading number", "DataType=\"5\"", "", " 12xyz", kTypeLong, 12},
        {"Float", "DataType=\"6\"", "", "1", kTypeFloat, std::bit_cast<uint32_t>(1.0f)},
        {"Float scaled", "DataType=\"6\" EnableScaling=\"1\"", "", "250", kTypeFloat, std::bit_cast<uint32_t>(2.5f)},
        {"Float FloatSwap 4 as DWord", "DataType=\"6\"", "FloatSwap=\"4\"", "1", kTypeDWord, 0x00003F80},
        {"Float FloatSwap 5 inverted", "DataType=\"6\"", "FloatSwap=\"5\"", "1", kTypeDWord,
         ReorderDWord(0x3F800000, 6)},
        {"Float FloatSwap 8 stays", "DataType=\"6\"", "FloatSwap=\"8\"", "1", kTypeFloat, 0x3F800000},
        {"Double", "DataType=\"7\"", "", "1.5", kTypeDouble, 0x3FF8000000000000},
        {"Double FloatSwap 4", "DataType=\"7\"", "FloatSwap=\"4\"", "1.5", kTypeDouble, 0x3FF8},
        {"Double FloatSwap 1 unchanged", "DataType=\"7\"", "FloatSwap=\"1\"", "1.5", kTypeDouble,
         0x3FF8000000000000},
    };
    for (const Case& c : cases) {
        TextFixture fixture(c.tag, c.device);
        const OwnedTagValue value = ValueFromText(fixture.Tag(), c.text);
        // The raw bits alone cannot tell a Float from a DWord holding the same 32 bits, so the
        // type is checked as well.
        EXPECT_EQ(value.Get().type, c.type) << c.name;
        EXPECT_EQ(value.Get().value.raw, c.raw) << c.name << std::hex << " got " << value.Get().value.raw;
    }
}

// The merge has to happen in the tag's own byte order, with the swap applied once afterwards;
// merging into swapped bytes would change the wrong bits.
TEST(ValueFromText, BitFieldMergesIntoTheCurrentValue) {
    TextFixture fixture("DataType=\"2\" EnableSubAddr=\"1\" SubAddress=\"48\"", "WordSwap=\"1\"");
    TagValue current{};
    current.type = kTypeWord;
    current.value.word = 0x0F00;  // stored after the read swap as 0x000F
    fixture.Tag().UpdateValue(&current, kQualityGood);
    // (0x000F & ~0x30) | (2 << 4) = 0x002F, then swapped for the device.
    EXPECT_EQ(ValueFromText(fixture.Tag(), "2").Get().value.word, 0x2F00);
    // A text that is no number counts as 0 and clears the field: 0x000F & ~0x30 stays 0x000F,
    // which is swapped to 0x0F00.
    EXPECT_EQ(ValueFromText(fixture.Tag(), "junk").Get().value.word, 0x0F00);
}

TEST(ValueFromText, StringsKeepAtMost259BytesAndWholeCharacters) {
    TextFixture fixture("DataType=\"8\"");
    // A device seen to send UTF-8 is written UTF-8.
    TagValue read{};
    read.type = kTypeString;
    // The literal is split because a hex escape takes in all hex digits that follow; without the
    // break, the C would become part of \xB0.
    read.value.text = const_cast<char*>("25\xC2\xB0" "C");
    fixture.Tag().UpdateValue(&read, kQualityGood);
    EXPECT_EQ(TagValueText(ValueFromText(fixture.Tag(), "hello").Get()), "hello");
    // The limit counts bytes, so 300 ASCII characters are cut to 259.
    EXPECT_EQ(TagValueText(ValueFromText(fixture.Tag(), std::string(300, 'x')).Get()).size(), 259u);
    // 258 ASCII bytes and a two-byte character: the character does not fit.
    const std::string text = std::string(258, 'a') + "\xC3\xA9";
    // 258 + 2 = 260 is over the limit. Cutting at 259 would leave 0xC3 alone, half a character, so
    // the whole character goes.
    EXPECT_EQ(TagValueText(ValueFromText(fixture.Tag(), text).Get()), std::string(258, 'a'));
}

// Under Chinese: a device whose texts come in UTF-8 gets written texts in
// UTF-8; any other, GBK (also before its first text); a text of plain ASCII
// tells neither.
TEST(ValueFromText, StringsGoOutInTheCodeTheirDeviceReadsIn) {
    // This setting is not part of the fixture and would carry over to later tests, so the end of
    // the test sets English again.
    SetOutsideTextLanguage(2052);
    TextFixture fixture("DataType=\"8\"");
    // The steps share one tag and build on each other, so their order matters: "OK" is answered in
    // GBK or in UTF-8 depending on the readings before it.
    const struct {
        const char* read;  // the device's text before the write; none for no read
        const char* sent;
    } steps[] = {
        {nullptr, "\xCA\xAA\xB6\xC8OK"},
        {"", "\xCA\xAA\xB6\xC8OK"},
        {"\xCE\xC2\xB6\xC8OK", "\xCA\xAA\xB6\xC8OK"},
        {"OK", "\xCA\xAA\xB6\xC8OK"},
        {"25\xC2\xB0" "C", "\xE6\xB9\xBF\xE5\xBA\xA6OK"},
        {"OK", "\xE6\xB9\xBF\xE5\xBA\xA6OK"},
        {"\xB6\xC8", "\xCA\xAA\xB6\xC8OK"},
    };
    for (const auto& step : steps) {
        // No reading at all is a case of its own: the tag is written before its device has sent
        // any text.
        if (step.read) {
            TagValue read{};
            read.type = kTypeString;
            read.value.text = const_cast<char*>(step.read);
            fixture.Tag().UpdateValue(&read, kQualityGood);
        }
        // The same text goes out each time; only its encoding differs, with the two Chinese
        // characters taking four bytes in GBK and six in UTF-8.
        EXPECT_EQ(TagValueText(ValueFromText(fixture.Tag(), "湿度OK").Get()), step.sent) << (step.read ? step.read : "");
    }
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "温";
    // The last step left the device on GBK with two bytes a character: 129 characters make 258
    // bytes, and one more would need 260.
    EXPECT_EQ(TagValueText(ValueFromText(fixture.Tag(), wide).Get()).size(), 258u) << "whole characters, at most 259 bytes";
    SetOutsideTextLanguage(kLangEnglish);
}

}  // namespace
}  // namespace velmora
