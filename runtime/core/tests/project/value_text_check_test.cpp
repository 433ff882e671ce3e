// XML-DA Write refuses a value text that is no number of the tag's type, or
// lies outside its range; the scripts' lenient reading is not touched.
#include <gtest/gtest.h>

#include "command/value_text_check.h"
#include "project/run_channel.h"
#include "project/run_tag.h"
#include "project_test_support.h"

namespace velmora {
namespace {

// Builds one Tag element as text. The extra argument is pasted in as raw attributes and children
// as raw XML: without children the element closes itself, otherwise they are wrapped in an opening
// and a closing tag.
std::string DeviceTag(const std::string& name, int type, const std::string& extra = "",
                      const std::string& children = "") {
    return "<Tag ItemID=\"" + name + "\" DataType=\"" + std::to_string(type) +
           "\" ModbusType=\"3\" ModbusAddr=\"1\" " + extra + (children.empty() ? "/>" : ">" + children + "</Tag>");
}

TEST(ValueTextCheck, RefusesTextsOutsideTheTagsType) {
    // Raw 0 to 10 maps to 0 to 1000, so one raw step is 100 engineering units. The range is
    // checked on the raw value with its fraction cut off: 6553599 gives 65535.99, which still fits
    // a Word as 65535, while 6553600 gives 65536 and is refused. Likewise -1 gives -0.01, which
    // becomes 0, but -100 gives -1.
    const std::string scaling =
        "<Conversion Bias=\"0\" MinRawRange=\"0\" MaxRawRange=\"10\" MinEngRange=\"0\" MaxEngRange=\"1000\"/>";
    const auto tree = test::LoadText(
        "<KVZ Version=\"1\"><Driver Name=\"P\" PluginName=\"none\" PluginType=\"1\"><Channels><Channel Name=\"C\">"
        "<Devices><Device DeviceID=\"1\" Name=\"D\"><Tags>" +
        DeviceTag("Word", 2) + DeviceTag("Short", 3) + DeviceTag("DWord", 4) + DeviceTag("Long", 5) +
        DeviceTag("Bool", 1) + DeviceTag("Float", 6) + DeviceTag("Double", 7) + DeviceTag("String", 8) +
        DeviceTag("Field", 2, "EnableSubAddr=\"1\" SubAddress=\"48\"") +
        DeviceTag("Scaled", 2, "EnableScaling=\"1\"", scaling) +
        "</Tags></Device></Devices></Channel></Channels></Driver></KVZ>");
    constexpr ValueTextFault kOk = ValueTextFault::kNone;
    constexpr ValueTextFault kType = ValueTextFault::kBadType;
    constexpr ValueTextFault kRange = ValueTextFault::kOutOfRange;
    struct Case {
        const char* tag;
        const char* text;
        ValueTextFault fault;
    };
    // An integer type takes an optional sign and decimal digits, with blanks around them allowed.
    // Any other form is a bad type, even 1e308, while a well-formed number that is too long for
    // any integer is out of range. Field accepts 3 but refuses 4, which a whole Word would hold,
    // so its limit comes from the sub-address. A String takes everything, also the empty text that
    // a Word refuses.
    const Case cases[] = {
        {"Word", "0", kOk},          {"Word", "65535", kOk},       {"Word", " +12 ", kOk},
        {"Word", "abc", kType},      {"Word", "65536", kRange},    {"Word", "-1", kRange},
        {"Word", "1e308", kType},    {"Word", "12x", kType},       {"Word", "", kType},
        {"Word", "1.5", kType},      {"Word", "0x10", kType},      {"Word", "99999999999999999999", kRange},
        {"Short", "-32768", kOk},    {"Short", "32767", kOk},      {"Short", "32768", kRange},
        {"Short", "-32769", kRange}, {"DWord", "4294967295", kOk}, {"DWord", "4294967296", kRange},
        {"DWord", "-1", kRange},     {"Long", "-2147483648", kOk}, {"Long", "2147483648", kRange},
        {"Bool", "1", kOk},          {"Bool", "0", kOk},           {"Bool", "2", kRange},
        {"Bool", "true", kType},     {"Float", "1.5e3", kOk},      {"Float", "-3.4e38", kOk},
        {"Float", "1e308", kRange},  {"Float", "nan", kRange},     {"Float", "1,5", kType},
        {"Double", "1e308", kOk},    {"Double", "1e309", kRange},  {"Double", "inf", kRange},
        {"Double", "12x", kType},    {"String", "anything", kOk},  {"String", "", kOk},
        {"Field", "3", kOk},         {"Field", "4", kRange},       {"Field", "x", kType},
        {"Scaled", "999.5", kOk},    {"Scaled", "6553599", kOk},   {"Scaled", "6553600", kRange},
        {"Scaled", "-1", kOk},       {"Scaled", "-100", kRange},   {"Scaled", "ten", kType},
    };
    const CRunDevice& device = tree->Driver(0).Channel(0).Device(0);
    for (const Case& c : cases) {
        const CRunTag* tag = device.FindTag(c.tag);
        // Stops the test before the dereference below if the project text did not yield this tag.
        ASSERT_NE(tag, nullptr) << c.tag;
        EXPECT_EQ(CheckValueText(*tag, c.text), c.fault) << c.tag << " \"" << c.text << '"';
    }
}

}  // namespace
}  // namespace velmora
