/*
 * Builds tiny projects from text, delivers values to their tags as a driver would, and checks what
 * the tags store, show, scale, save and announce. A report goes in through UpdateValue with a
 * value and a quality; the results come out through snapshots, texts, the version number and the
 * tag-changed hook of the tree's context. Clock, hook and text language are set from outside, so
 * tests that use them must set them before the update they check. Many tests share one tree across
 * a table of steps, where a row depends on the state left by the rows before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "common/language_table.h"
#include "common/outside_text.h"
#include "common/tag_scaling.h"
#include "common/xml_document.h"
#include "project/run_channel.h"
#include "project/run_tag.h"
#include "project_test_support.h"
#include "support/time_zone_override.h"

namespace velmora {
namespace {

using test::LoadText;

// One driver P, channel C, device D with the given attributes and tags, then the Vars.
std::string Project(const std::string& deviceAttributes, const std::string& tags, const std::string& vars = "",
                    const std::string& rootAttributes = "Version=\"1\"") {
    // The default root has Version 1, so a SubAddress in these projects is taken as a mask. Tests
    // that need the bit-number reading pass Version 0, and those that need bad reads to clear the
    // value pass ResetValue here.
    return "<KVZ " + rootAttributes +
           "><Driver Name=\"P\" PluginType=\"1\"><Channels><Channel Name=\"C\"><Devices>"
           "<Device DeviceID=\"1\" Name=\"D\" " +
           deviceAttributes + "><Tags>" + tags + "</Tags></Device></Devices></Channel></Channels></Driver><Vars>" +
           vars + "</Vars></KVZ>";
}

// Fits only trees with at least one driver, channel and device, such as those from Project(). The
// reference is valid as long as the tree lives.
CRunDevice& DeviceOf(CRunProjectTree& tree) { return tree.Driver(0).Channel(0).Device(0); }

// The type can be changed to send the same 16 bits as another kind: Word(0xFFFE, kTypeShort) is
// -2, and Word(1, kTypeBoolean) is an "on" bit.
TagValue Word(uint16_t word, uint16_t type = kTypeWord) {
    TagValue value{};
    value.type = type;
    value.value.word = word;
    return value;
}

TagValue Float(float f) {
    TagValue value{};
    value.type = kTypeFloat;
    value.value.floatValue = f;
    return value;
}

TagValue Double(double d) {
    TagValue value{};
    value.type = kTypeDouble;
    value.value.doubleValue = d;
    return value;
}

// The value only borrows the pointer, so the characters must outlive it. The const_cast is needed
// because the field is a plain char pointer; callers pass literals, which must not be written to.
// Null is allowed and stands for a string without text.
TagValue Text(const char* text) {
    TagValue value{};
    value.type = kTypeString;
    value.value.text = const_cast<char*>(text);
    return value;
}

// The starting text "unset" makes a call that leaves its argument alone differ from one that sets
// it to empty.
std::string ValueText(const CRunTag& tag) {
    std::string text = "unset";
    tag.GetValueText(text);
    return text;
}

// The hook keeps a pointer to this object, so a recorder must not be moved or destroyed while tags
// of the attached tree can still change. Events hold item names in the order of the changes.
struct Recorder {
    std::vector<std::string> events;
    void Attach(CRunProjectTree& tree) {
        tree.Context().SetTagChangedHook([this](const std::string& name) { events.push_back(name); });
    }
};

// Each report in turn: any change of the bits is stored with a new time stamp
// and an event; a report of the same bits only stores its quality.
TEST(RunTagUpdate, EveryChangeOfAFloatOrDoubleIsStored) {
    auto tree = LoadText(Project("", R"(<Tag ItemID="F" DataType="6"/><Tag ItemID="G" DataType="7"/>)"));
    Recorder recorder;
    recorder.Attach(*tree);
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1000));
    // The lambda captures now by reference, so moving the variable forward moves the clock of the
    // tree as well.
    tree->Context().SetClock([&now] { return now; });
    CRunTag& single = DeviceOf(*tree).Tag(0);
    CRunTag& dbl = DeviceOf(*tree).Tag(1);
    const float floatNan = std::numeric_limits<float>::quiet_NaN();
    const double doubleNan = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        const char* name;
        CRunTag* tag;
        TagValue value;
        uint16_t quality;
        bool changed;
    };
    // The order matters, since a row is compared with the value left by the previous row of the
    // same tag. The pairs are picked to separate comparing bits from comparing numbers: 0.0 and
    // -0.0 are equal as numbers but differ in the sign bit, while a NaN is unequal to itself
    // although its bits are the same. A tolerance such as 1e-6 would miss the step from 2.5e-6 to
    // 2.0e-6.
    const Step steps[] = {
        {"float tiny after zero", &single, Float(1e-7f), kQualityGood, true},
        {"float 2.5e-6", &single, Float(2.5e-6f), kQualityGood, true},
        {"float 2.0e-6", &single, Float(2.0e-6f), kQualityGood, true},
        {"float same, other quality", &single, Float(2.0e-6f), 100, false},
        {"float zero", &single, Float(0.0f), kQualityGood, true},
        {"float negative zero", &single, Float(-0.0f), kQualityGood, true},
        {"float NaN", &single, Float(floatNan), kQualityGood, true},
        {"float same NaN", &single, Float(floatNan), kQualityGood, false},
        {"double 5e-7 after zero", &dbl, Double(5e-7), kQualityGood, true},
        {"double change below 1e-6", &dbl, Double(5e-7 + 1e-9), kQualityGood, true},
        {"double same", &dbl, Double(5e-7 + 1e-9), kQualityGood, false},
        {"double negative zero", &dbl, Double(-0.0), kQualityGood, true},
        {"double NaN", &dbl, Double(doubleNan), kQualityGood, true},
        {"double same NaN", &dbl, Double(doubleNan), kQualityGood, false},
    };
    for (const Step& step : steps) {
        // Time moves before each report, so an unchanged time stamp proves that nothing was
        // stamped and not merely that the clock stood still.
        now += std::chrono::seconds(1);
        const auto stampBefore = step.tag->Snapshot().timeStamp;
        recorder.events.clear();
        step.tag->UpdateValue(&step.value, step.quality);
        const TagSnapshot after = step.tag->Snapshot();
        EXPECT_EQ(recorder.events.size(), step.changed ? 1u : 0u) << step.name;
        EXPECT_EQ(after.timeStamp, step.changed ? now : stampBefore) << step.name;
        EXPECT_EQ(after.value.Get().value.raw, step.value.value.raw) << step.name << ": the bits reported are kept";
        EXPECT_EQ(step.tag->Quality(), step.quality) << step.name;
    }
}

TEST(RunTagUpdate, BadReadKeepsOrClearsByResetValue) {
    // With ResetValue 0 a bad read leaves the last value in place; with 1 it clears it. Neither
    // way raises an event: the count stays at the one from the first report.
    for (int reset : {0, 1}) {
        auto tree = LoadText(Project("", R"(<Tag ItemID="S" DataType="8"/>)", "",
                                     "Version=\"1\" ResetValue=\"" + std::to_string(reset) + "\""));
        Recorder recorder;
        recorder.Attach(*tree);
        CRunTag& tag = DeviceOf(*tree).Tag(0);
        const TagValue text = Text("running");
        tag.UpdateValue(&text, kQualityGood);
        // A null value counts as a failed read even when the quality says good, and a bad quality
        // does so even when a value comes with it.
        tag.UpdateValue(nullptr, kQualityGood);
        tag.UpdateValue(&text, kQualityBad);
        EXPECT_EQ(recorder.events.size(), 1u);
        std::string formatted;
        tag.FormatValue(formatted);
        // After a clear the two texts differ: FormatValue gives the empty string that is stored,
        // while GetValueText gives "0". The type remains String in both cases.
        EXPECT_EQ(formatted, reset ? "" : "running");
        EXPECT_EQ(ValueText(tag), reset ? "0" : "running");
        EXPECT_EQ(tag.Snapshot().value.Get().type, kTypeString);

        // The same text is compared with what is stored now. After a clear that is empty, so the
        // report is a change and a second event; without a clear it equals the stored "running"
        // and raises none.
        tag.UpdateValue(&text, kQualityGood);
        EXPECT_EQ(recorder.events.size(), reset ? 2u : 1u) << "the earlier text again is a change after a clear";
    }
}

TEST(RunTagUpdate, DeviceByteOrdersApplyToDeliveredValues) {
    auto tree = LoadText(Project(R"(WordSwap="1" DWordSwap="4" FloatSwap="3")",
                                 R"(<Tag ItemID="W" DataType="2"/><Tag ItemID="L" DataType="4"/>)"
                                 R"(<Tag ItemID="A" DataType="7"/><Tag ItemID="B" DataType="7"/>)"));
    CRunDevice& device = DeviceOf(*tree);
    // The bytes of these test values are all different, so a wrong order cannot pass by chance.
    // Here the two bytes of the word change places: 0x1234 is stored as 0x3412.
    const TagValue word = Word(0x1234);
    device.Tag(0).UpdateValue(&word, kQualityGood);
    EXPECT_EQ(device.Tag(0).Snapshot().value.Get().value.word, 0x3412);

    TagValue dword{};
    dword.type = kTypeDWord;
    dword.value.dword = 0x44332211;
    device.Tag(1).UpdateValue(&dword, kQualityGood);
    // The 16-bit halves change places and the bytes inside them stay: 4433 2211 becomes 2211 4433.
    EXPECT_EQ(device.Tag(1).Snapshot().value.Get().value.dword, 0x22114433u);

    TagValue dbl{};
    dbl.type = kTypeDouble;
    dbl.value.raw = 0x4142434445464748ull;  // words that make large numbers both ways
    device.Tag(2).UpdateValue(&dbl, kQualityGood);
    // The float order applies to doubles too. The four 16-bit words are reversed with their bytes
    // kept: 4142 4344 4546 4748 becomes 4748 4546 4344 4142.
    EXPECT_EQ(device.Tag(2).Snapshot().value.Get().value.raw, 0x4748454643444142ull);
}

TEST(RunTagUpdate, NoneTimeAndUnknownTypeCodesCountAsAChangeEveryTime) {
    // These types have no value that could be compared, so two identical reports give two events
    // where a Word would give one.
    const uint16_t types[] = {kTypeNone, kTypeTime, 12};
    for (const uint16_t type : types) {
        auto tree = LoadText(Project("", "<Tag ItemID=\"X\" DataType=\"" + std::to_string(type) + "\"/>"));
        Recorder recorder;
        recorder.Attach(*tree);
        TagValue odd{};
        odd.type = type;
        DeviceOf(*tree).Tag(0).UpdateValue(&odd, kQualityGood);
        DeviceOf(*tree).Tag(0).UpdateValue(&odd, kQualityGood);
        EXPECT_EQ(recorder.events.size(), 2u) << type;
    }
}

// A device String that is not UTF-8 is in the code page of the runtime's
// language; it is stored and served as UTF-8.
TEST(RunTagUpdate, DeviceTextsAreReadInTheCodePageOfTheLanguage) {
    constexpr uint16_t kChinese = 2052;
    // Some literals are split before "C" because a hex escape takes in every hex digit that
    // follows it, and C is one. Bytes that form valid UTF-8 are kept under either language. The
    // code page is used only when they do not: a lone B0 cannot start a character, and CE followed
    // by C2 lacks a continuation byte.
    const struct {
        const char* what;
        const char* bytes;
        uint16_t language;
        const char* text;
    } cases[] = {
        {"UTF-8 under English", "25\xC2\xB0" "C \xE6\xB8\xA9", kLangEnglish, "25°C 温"},
        {"UTF-8 under Chinese", "25\xC2\xB0" "C \xE6\xB8\xA9", kChinese, "25°C 温"},
        {"Latin-1 under English", "25\xB0" "C", kLangEnglish, "25°C"},
        {"GB2312 under Chinese", "\xCE\xC2\xB6\xC8OK", kChinese, "温度OK"},
        {"GB2312 under English", "\xCE\xC2OK", kLangEnglish, "ÎÂOK"},
        {"a byte no character starts", "OK\xFF", kChinese, "OK\uFFFD"},
    };
    for (const auto& c : cases) {
        // The language is global to the process and decides how the bytes are read on update, so
        // it is set before the value is delivered and put back to English after the loop for the
        // tests that follow.
        SetOutsideTextLanguage(c.language);
        auto tree = LoadText(Project("", R"(<Tag ItemID="S" DataType="8"/>)"));
        Recorder recorder;
        recorder.Attach(*tree);
        CRunTag& tag = DeviceOf(*tree).Tag(0);
        const TagValue read = Text(c.bytes);
        tag.UpdateValue(&read, kQualityGood);
        EXPECT_EQ(ValueText(tag), c.text) << c.what;
        EXPECT_EQ(TagValueText(tag.Snapshot().value.Get()), c.text) << c.what;
        // The stored text can differ from the bytes delivered, as with Latin-1 input. The repeated
        // report must still be recognised as the same, or a steady device would raise an event at
        // every poll.
        tag.UpdateValue(&read, kQualityGood);
        EXPECT_EQ(recorder.events.size(), 1u) << c.what << ": the same bytes again are no change";
    }
    SetOutsideTextLanguage(kLangEnglish);
}

TEST(RunTagText, PlainValuesByType) {
    struct Case {
        uint16_t type;
        uint64_t raw;
        const char* text;
    };
    // Signed types read the low bits as two's complement: 0xFFFB as a Short is 65531 - 65536 = -5,
    // and 0xFFFFFFF9 as a Long is -7. None and Time have no text, even with a nonzero raw value.
    const Case cases[] = {
        {kTypeBoolean, 1, "1"},          {kTypeWord, 65535, "65535"},         {kTypeShort, 0xFFFB, "-5"},
        {kTypeDWord, 0xFFFFFFFF, "4294967295"}, {kTypeLong, 0xFFFFFFF9, "-7"}, {kTypeNone, 5, ""},
        {kTypeTime, 5, ""},
    };
    for (const Case& c : cases) {
        auto tree = LoadText(Project("", "<Tag ItemID=\"T\" DataType=\"" + std::to_string(c.type) + "\"/>"));
        TagValue value{};
        value.type = c.type;
        value.value.raw = c.raw;
        CRunTag& tag = DeviceOf(*tree).Tag(0);
        tag.UpdateValue(&value, kQualityGood);
        EXPECT_EQ(ValueText(tag), c.text) << "type " << c.type;
    }
    auto tree = LoadText(Project("", R"(<Tag ItemID="F" DataType="6"/><Tag ItemID="D" DataType="7"/>)"));
    const TagValue single = Float(1.5f);
    DeviceOf(*tree).Tag(0).UpdateValue(&single, kQualityGood);
    // A Float is shown with six digits after the point. A Double, below, is shown with six
    // significant digits and no trailing zeros, so 123456789 loses its last digits and becomes
    // 1.23457e+08.
    EXPECT_EQ(ValueText(DeviceOf(*tree).Tag(0)), "1.500000");
    for (auto [number, text] : {std::pair{0.1, "0.1"}, {1e20, "1e+20"}, {123456789.0, "1.23457e+08"}}) {
        TagValue dbl{};
        dbl.type = kTypeDouble;
        dbl.value.doubleValue = number;
        DeviceOf(*tree).Tag(1).UpdateValue(&dbl, kQualityGood);
        EXPECT_EQ(ValueText(DeviceOf(*tree).Tag(1)), text);
    }
}

TEST(RunTagText, BitFieldsTakeMaskAndShift) {
    struct Case {
        const char* attributes;
        uint16_t type;
        uint32_t raw;
        const char* text;
    };
    // The raw value is masked and then shifted down to the lowest mask bit: 0xF0 & 48 is 0x30, and
    // shifted by 4 that is 3. The shift must not carry a sign, or the Short row would give -1 in
    // place of 15 and the Long row -1 in place of 1. A mask of 0 selects nothing and reads 0,
    // while EnableSubAddr 0 ignores the mask and shows the full 240.
    const Case cases[] = {
        {R"(DataType="2" EnableSubAddr="1" SubAddress="48")", kTypeWord, 0x00F0, "3"},
        {R"(DataType="3" EnableSubAddr="1" SubAddress="61440")", kTypeShort, 0xFFFF, "15"},
        {R"(DataType="5" EnableSubAddr="1" SubAddress="2147483648")", kTypeLong, 0x80000000, "1"},
        {R"(DataType="4" EnableSubAddr="1" SubAddress="4294901760")", kTypeDWord, 0xABCD1234, "43981"},
        {R"(DataType="2" EnableSubAddr="1" SubAddress="0")", kTypeWord, 0xFFFF, "0"},
        {R"(DataType="2" EnableSubAddr="0" SubAddress="48")", kTypeWord, 0x00F0, "240"},
    };
    for (const Case& c : cases) {
        auto tree = LoadText(Project("", std::string("<Tag ItemID=\"T\" ") + c.attributes + "/>"));
        TagValue value{};
        value.type = c.type;
        value.value.dword = c.raw;
        CRunTag& tag = DeviceOf(*tree).Tag(0);
        tag.UpdateValue(&value, kQualityGood);
        EXPECT_EQ(ValueText(tag), c.text) << c.attributes;
    }
}

TEST(RunTagText, BitNumberOfVersionZeroFilesBecomesTheMask) {
    struct Case {
        const char* subAddress;
        uint32_t mask;
        int shift;
    };
    // Numbers 0 to 31 fit the 32-bit mask, and 31 sets its top bit. The rows 32 and -1 lie just
    // outside on both sides and must give mask 0 and shift 0, because shifting by such a count is
    // undefined in C++.
    for (const Case& c : {Case{"3", 8, 3}, Case{"31", 0x80000000, 31}, Case{"32", 0, 0}, Case{"-1", 0, 0}}) {
        auto tree = LoadText(Project("",
                                     std::string(R"(<Tag ItemID="T" DataType="2" EnableSubAddr="1" SubAddress=")") +
                                         c.subAddress + "\"/>",
                                     "", "Version=\"0\""));
        EXPECT_EQ(DeviceOf(*tree).Tag(0).Mask(), c.mask) << c.subAddress;
        EXPECT_EQ(DeviceOf(*tree).Tag(0).Shift(), c.shift) << c.subAddress;
    }
}

TEST(RunTagText, ScalingBothWays) {
    auto tree = LoadText(Project(
        "",
        R"(<Tag ItemID="W" DataType="2" EnableScaling="1"><Conversion Bias="0" MinRawRange="0" MaxRawRange="10" MinEngRange="0" MaxEngRange="1000"/></Tag>)"
        R"(<Tag ItemID="D" DataType="7" EnableScaling="1"><Conversion Bias="2" MinRawRange="4" MaxRawRange="20" MinEngRange="0" MaxEngRange="100"/></Tag>)"
        R"(<Tag ItemID="B" DataType="1" EnableScaling="1"/>)"
        R"(<Tag ItemID="S" DataType="8" EnableScaling="1"/>)"
        R"(<Tag ItemID="N" DataType="3" EnableScaling="1" EnableSubAddr="1" SubAddress="1"/>)"));
    CRunDevice& device = DeviceOf(*tree);

    const TagValue five = Word(5);
    device.Tag(0).UpdateValue(&five, kQualityGood);
    // 5 of a raw range 0 to 10 is one half, and half of 0 to 1000 is 500. ToRaw goes the other way
    // and must return the 5. The text has the six decimals of a Float although the tag is a Word.
    EXPECT_EQ(ValueText(device.Tag(0)), "500.000000");
    EXPECT_DOUBLE_EQ(device.Tag(0).Scaling()->ToRaw(500), 5);

    TagValue raw12{};
    raw12.type = kTypeDouble;
    raw12.value.doubleValue = 12;
    device.Tag(1).UpdateValue(&raw12, kQualityGood);
    EXPECT_EQ(ValueText(device.Tag(1)), "52");  // 0 + (12-4)/16*100 + 2
    // The way back takes the bias off first: (52 - 2) / 100 * 16 + 4 = 12.
    EXPECT_DOUBLE_EQ(device.Tag(1).Scaling()->ToRaw(52), 12);

    const TagValue on = Word(1, kTypeBoolean);
    device.Tag(2).UpdateValue(&on, kQualityGood);
    // A Boolean has no scaled form, so with scaling switched on its text is empty and not "1".
    EXPECT_EQ(ValueText(device.Tag(2)), "");

    const TagValue text = Text("2.5");
    device.Tag(3).UpdateValue(&text, kQualityGood);
    // A String is parsed as a number before it is scaled. Without a Conversion element the default
    // ranges apply, so 2.5 / 10 * 1000 is 250. A null text counts as 0.
    EXPECT_EQ(ValueText(device.Tag(3)), "250.000000");
    const TagValue noText = Text(nullptr);
    device.Tag(3).UpdateValue(&noText, kQualityGood);
    EXPECT_EQ(ValueText(device.Tag(3)), "0.000000");

    const TagValue minusTwo = Word(0xFFFE, kTypeShort);
    device.Tag(4).UpdateValue(&minusTwo, kQualityGood);
    // 0xFFFE is -2 as a Short, and -2 / 10 * 1000 is -200. Mask 1 alone would have picked the
    // lowest bit of 0xFFFE, which is 0.
    EXPECT_EQ(ValueText(device.Tag(4)), "-200.000000") << "scaling goes before the bit field";

    CTagScaling flat;
    flat.MinRawRange = flat.MaxRawRange = 3;
    // Equal raw bounds lead to a division by zero, here 2 / 0. The scaling object does not guard
    // against it itself, so loading has to keep such ranges away from the tags.
    EXPECT_FALSE(std::isfinite(flat.ToEngineering(5)));
}

// A range whose bounds are equal has no conversion: the tag is served as an
// unscaled one (its text, its one register, EnableScaling 0 in its element).
TEST(RunTagScaling, AnEmptyRangeIsNoScaling) {
    struct Case {
        const char* conversion;
        bool scaled;
        const char* text;
    };
    // One equal pair, raw or engineering, is enough to drop the scaling. A reversed range is still
    // valid: (5 - 10) / (0 - 10) is 0.5, and 1000 + 0.5 * (0 - 1000) is 500.
    const Case cases[] = {
        {R"(MinRawRange="0" MaxRawRange="10" MinEngRange="0" MaxEngRange="1000")", true, "500.000000"},
        {R"(MinRawRange="10" MaxRawRange="10" MinEngRange="0" MaxEngRange="1000")", false, "5"},
        {R"(MinRawRange="0" MaxRawRange="10" MinEngRange="7" MaxEngRange="7")", false, "5"},
        {R"(MinRawRange="-2" MaxRawRange="-2" MinEngRange="3" MaxEngRange="3" Bias="1")", false, "5"},
        {"", false, "5"},  // every bound missing reads 0
        {R"(MinRawRange="10" MaxRawRange="0" MinEngRange="1000" MaxEngRange="0")", true, "500.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conversion);
        auto tree = LoadText(Project("", std::string(R"(<Tag ItemID="W" DataType="2" EnableScaling="1"><Conversion )") +
                                             c.conversion + "/></Tag>"));
        CRunTag& tag = DeviceOf(*tree).Tag(0);
        EXPECT_EQ(tag.Scaling() != nullptr, c.scaled);
        // A scaled Word takes two registers and an unscaled one takes one, so dropping the scaling
        // also changes how many cells the tag covers.
        EXPECT_EQ(tag.GetRegisterCount(), c.scaled ? 2 : 1);
        const TagValue five = Word(5);
        tag.UpdateValue(&five, kQualityGood);
        EXPECT_EQ(ValueText(tag), c.text);
        EXPECT_EQ(tag.Snapshot().quality, kQualityGood);
        CXmlDocument doc;
        tag.SaveXml(doc);
        EXPECT_NE(doc.GetText().find(c.scaled ? "EnableScaling=\"1\"" : "EnableScaling=\"0\""), std::string::npos);
    }
}

// A value shown as NaN or infinity (delivered so, or made so by a scaling) is
// served with quality 0; the status rule still sees the reported quality.
TEST(RunTagScaling, NoNonFiniteNumberIsServedAsGood) {
    // Two qualities are kept apart here: Snapshot() and SnapshotWithText() give the served one,
    // and Quality() gives the one the driver reported.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The tag of the project below, the value it reports, the quality it is served with.
    struct Case {
        const char* name;
        int tag;
        TagValue value;
        uint16_t served;
    } const cases[] = {
        {"float NaN", 0, Float(std::numeric_limits<float>::quiet_NaN()), kQualityBad},
        {"float infinity", 0, Float(-std::numeric_limits<float>::infinity()), kQualityBad},
        {"float largest", 0, Float(std::numeric_limits<float>::max()), kQualityGood},
        {"double NaN", 1, Double(nan), kQualityBad},
        {"double infinity", 1, Double(inf), kQualityBad},
        {"double tiny", 1, Double(4.9e-324), kQualityGood},
        {"scaled beyond double range", 2, Word(5), kQualityBad},
        {"scaled zero", 2, Word(0), kQualityGood},
        {"scaled NaN", 3, Double(nan), kQualityBad},
        {"scaled double", 3, Double(12), kQualityGood},
    };
    for (const int reset : {0, 1}) {
        // Tag W is built to overflow: 5 / 1e-300 is 5e300, and multiplying that by 1e300 goes
        // beyond the largest double. The raw value 0 passes through the same ranges and gives a
        // finite 0. Tag S sees a NaN come in and must pass it on as bad.
        auto tree = LoadText(Project(
            "",
            R"(<Tag ItemID="F" DataType="6"/><Tag ItemID="D" DataType="7"/>)"
            R"(<Tag ItemID="W" DataType="2" EnableScaling="1"><Conversion MinRawRange="0" MaxRawRange="1e-300" MinEngRange="0" MaxEngRange="1e300"/></Tag>)"
            R"(<Tag ItemID="S" DataType="7" EnableScaling="1"><Conversion MinRawRange="4" MaxRawRange="20" MinEngRange="0" MaxEngRange="100"/></Tag>)",
            "", "Version=\"1\" ResetValue=\"" + std::to_string(reset) + "\""));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reset ? ", ResetValue" : ""));
            CRunTag& tag = DeviceOf(*tree).Tag(c.tag);
            tag.UpdateValue(&c.value, kQualityGood);
            std::string text;
            EXPECT_EQ(tag.SnapshotWithText(text).quality, c.served);
            EXPECT_EQ(tag.Snapshot().quality, c.served);
            EXPECT_EQ(tag.Quality(), kQualityGood);
            std::string shown;
            tag.FormatValue(shown);
            // With ResetValue the text served for a bad number is "0", as after a bad read, while
            // FormatValue still shows the number itself. Without ResetValue both texts are the
            // same.
            EXPECT_EQ(text, reset && c.served != kQualityGood ? "0" : shown);
        }
    }
}

TEST(RunTagText, StringWithoutTextReadsEmpty) {
    auto tree = LoadText(Project("", R"(<Tag ItemID="S" DataType="8"/>)", R"(<Tag ItemID="M" DataType="8"/>)"));
    CRunTag& device = DeviceOf(*tree).Tag(0);
    CRunTag& memory = tree->Variables().Tag(0);
    // Runs the same steps on a device tag and a memory tag, first before any update and then after
    // a null text. Both states must read as empty in every text function and must get through
    // SaveXml, whose output is not checked here.
    for (CRunTag* tag : {&device, &memory}) {
        std::string text = "x";
        tag->FormatValue(text);
        EXPECT_EQ(text, "");
        const TagValue none = Text(nullptr);
        tag->UpdateValue(&none, kQualityGood);
        EXPECT_EQ(ValueText(*tag), "");
        EXPECT_EQ(TagValueText(tag->Snapshot().value.Get()), "");
        CXmlDocument doc;
        tag->SaveXml(doc);
    }
}

TEST(RunTagText, TimeStampInLocalTime) {
    // The time stamp is formatted in local time, so the zone is fixed for this test; otherwise the
    // expected text would depend on the machine. The text carries neither a zone nor fractions of
    // a second.
    testing::CTimeZoneOverride timeZone("UTC");
    auto tree = LoadText(Project("", R"(<Tag ItemID="W" DataType="2"/>)"));
    const auto when = std::chrono::system_clock::from_time_t(1709618828);  // 2024-03-05 06:07:08 UTC
    tree->Context().SetClock([when] { return when; });
    const TagValue value = Word(3);
    DeviceOf(*tree).Tag(0).UpdateValue(&value, kQualityGood);
    std::string text;
    DeviceOf(*tree).Tag(0).GetTimeStampText(text);
    EXPECT_EQ(text, "2024-03-05T06:07:08");
}

TEST(RunTagMemory, InitialValuesFromTheValueText) {
    struct Case {
        const char* type;
        const char* value;
        const char* text;
        int registerId;
    };
    // Integers are cut to the width of the type: for a Boolean 256 keeps low byte 0 and 257 keeps
    // 1, and for a Word 70000 - 65536 is 4464. Parsing skips leading blanks and stops at the first
    // character that does not fit, so " 42abc" is 42. RegisterID shows whether a value text was
    // given: 1 for each row that has one, 0 for the empty text.
    const Case cases[] = {
        {"1", "256", "0", 1},      {"1", "257", "1", 1},        {"2", "70000", "4464", 1},
        {"3", "-12", "-12", 1},    {"4", "4294967295", "4294967295", 1}, {"5", " 42abc", "42", 1},
        {"6", "2.5", "2.500000", 1}, {"7", "1e-3", "0.001", 1}, {"8", "hello", "hello", 1},
        {"9", "12:00", "", 1},     {"2", "", "0", 0},
    };
    for (const Case& c : cases) {
        auto tree = LoadText(Project("", "", std::string("<Tag ItemID=\"M\" DataType=\"") + c.type + "\" Value=\"" +
                                                 c.value + "\" ModbusType=\"3\" ModbusAddr=\"1\"/>"));
        const CRunTag& tag = tree->Variables().Tag(0);
        EXPECT_EQ(ValueText(tag), c.text) << c.type << " " << c.value;
        EXPECT_EQ(tag.RegisterID(), c.registerId) << c.type << " " << c.value;
        // A memory tag is good from the start, whereas a device tag begins as uncertain until its
        // first report.
        EXPECT_EQ(tag.Quality(), kQualityGood);
    }
    auto tree = LoadText(Project("", "", R"(<Tag ItemID="M" DataType="6" Value="1e300"/>)"));
    // 1e300 does not fit a float. It is held at the largest finite float, since an infinity would
    // be served with bad quality.
    EXPECT_EQ(tree->Variables().Tag(0).Snapshot().value.Get().value.floatValue, std::numeric_limits<float>::max());
}

TEST(RunTagStatus, FollowsTheQualityOfTheDevicesTags) {
    auto tree = LoadText(
        "<KVZ Version=\"1\"><Driver Name=\"P\" PluginType=\"1\"><Channels><Channel Name=\"C\"><Devices>"
        "<Device DeviceID=\"1\" Name=\"D\"><Tags><Tag ItemID=\"A\" DataType=\"2\"/></Tags>"
        "<Groups><Group Name=\"G\"><Tags><Tag ItemID=\"B\" DataType=\"2\"/></Tags></Group></Groups></Device>"
        "</Devices></Channel></Channels></Driver><Vars>"
        "<Tag ItemID=\"$.P.C.D.CommStatus\" DataType=\"1\" Value=\"1\" ModbusID=\"1\" ModbusType=\"1\" ModbusAddr=\"5\"/>"
        "</Vars></KVZ>");
    Recorder recorder;
    recorder.Attach(*tree);
    CRunDevice& device = tree->Driver(0).Channel(0).Device(0);
    ASSERT_NE(device.StatusTag(), nullptr);
    EXPECT_EQ(ValueText(*device.StatusTag()), "0") << "a status tag starts at 0 whatever its Value";
    EXPECT_EQ(device.StatusTag()->Quality(), kQualityGood);

    device.UpdateStatusTag();
    EXPECT_TRUE(recorder.events.empty()) << "all tags uncertain: stays 0";

    const TagValue one = Word(1);
    // Only the tag in the group is reported; tag A stays uncertain. One good tag anywhere in the
    // device is enough to raise the status to 1.
    device.Group(0).Tag(0).UpdateValue(&one, kQualityGood);
    // Drops the event of the group tag itself, so that what follows contains events of the status
    // tag only.
    recorder.events.clear();
    device.UpdateStatusTag();
    EXPECT_EQ(ValueText(*device.StatusTag()), "1");
    EXPECT_EQ(recorder.events, std::vector<std::string>{"$.P.C.D.CommStatus"});
    device.UpdateStatusTag();
    EXPECT_EQ(recorder.events.size(), 1u);

    // The project has no ResetValue, so this bad read keeps the value and raises no event of its
    // own. The second event counted below therefore comes from the status falling to 0.
    device.Group(0).Tag(0).UpdateValue(nullptr, kQualityBad);
    device.UpdateStatusTag();
    EXPECT_EQ(ValueText(*device.StatusTag()), "0");
    EXPECT_EQ(recorder.events.size(), 2u);
    device.UpdateStatusTag();
    EXPECT_EQ(recorder.events.size(), 2u) << "a second bad cycle raises nothing";
}

// Readers that keep texts of a state compare versions: every change of value,
// quality or time stamp must move it, and nothing else may.
TEST(RunTagVersion, MovesWithEveryChangeOfStateOnly) {
    // ResetValue 1 is set so that a bad read changes value and quality together. The project has
    // the three kinds of tag whose state changes by different calls: device, status and memory.
    auto tree = LoadText(
        "<KVZ Version=\"1\" ResetValue=\"1\"><Driver Name=\"P\" PluginType=\"1\"><Channels><Channel Name=\"C\">"
        "<Devices><Device DeviceID=\"1\" Name=\"D\"><Tags><Tag ItemID=\"A\" DataType=\"2\"/></Tags></Device>"
        "</Devices></Channel></Channels></Driver><Vars>"
        "<Tag ItemID=\"$.P.C.D.CommStatus\" DataType=\"1\" ModbusID=\"1\" ModbusType=\"1\" ModbusAddr=\"5\"/>"
        "<Tag ItemID=\"M\" DataType=\"2\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"9\"/>"
        "</Vars></KVZ>");
    CRunDevice& device = DeviceOf(*tree);
    CRunTag& tag = device.Tag(0);
    CRunTag& status = *device.StatusTag();
    CRunTag& memory = *tree->FindItem("M");
    const TagValue five = Word(5);
    const TagValue six = Word(6);
    struct Step {
        const char* what;
        std::function<void()> action;
        CRunTag* tag;
        bool moves;
    };
    // The steps run in order on one tree, and "same" or "new" refers to the state left by the step
    // before. In "status rises" the device tag is made good first, since UpdateStatusTag reads the
    // qualities; the check then looks at the status tag and not at the device tag.
    const Step steps[] = {
        {"first value", [&] { tag.UpdateValue(&five, kQualityGood); }, &tag, true},
        {"same value and quality", [&] { tag.UpdateValue(&five, kQualityGood); }, &tag, false},
        {"same value, new quality", [&] { tag.UpdateValue(&five, kQualityUncertain); }, &tag, true},
        {"new value", [&] { tag.UpdateValue(&six, kQualityUncertain); }, &tag, true},
        {"bad read", [&] { tag.UpdateValue(nullptr, kQualityBad); }, &tag, true},
        {"bad read again", [&] { tag.UpdateValue(nullptr, kQualityBad); }, &tag, false},
        {"reset", [&] { tag.ResetValue(); }, &tag, true},
        {"status rises", [&] {
             tag.UpdateValue(&five, kQualityGood);
             device.UpdateStatusTag();
         }, &status, true},
        {"status stays", [&] { device.UpdateStatusTag(); }, &status, false},
        {"status starts again", [&] { status.InitCommStatus(); }, &status, true},
        {"a master writes a memory tag", [&] { memory.SetServerValue(six); }, &memory, true},
        {"a master writes the same value", [&] { memory.SetServerValue(six); }, &memory, false},
        {"a master writes another value", [&] { memory.SetServerValue(five); }, &memory, true},
    };
    for (const Step& step : steps) {
        // Versions are tested for being different, not for growing by one, so an update may move
        // the number by more than one.
        const uint32_t before = step.tag->Version();
        step.action();
        EXPECT_EQ(step.tag->Version() != before, step.moves) << step.what;
        EXPECT_NE(step.tag->Version(), 0u) << step.what;
        std::string text;
        // The snapshot must carry the version of the state its text was made from, or a reader
        // would keep an old text under a new number.
        EXPECT_EQ(step.tag->SnapshotWithText(text).version, step.tag->Version()) << step.what;
    }
}

TEST(RunTagXml, SaveXmlWritesTheTagElement) {
    auto tree = LoadText(Project(
        "",
        R"(<Tag ItemID="T" RegisterID="3" Address="40001" EnableSubAddr="1" SubAddress="48" DataType="2" ModbusType="3" ModbusAddr="7" Writable="1" Description="a &lt;b&gt;" SaveToHistory="2" EnableScaling="1"><Conversion Bias="0.5" MinRawRange="1" MaxRawRange="2" MinEngRange="3" MaxEngRange="1e+06"/></Tag>)",
        R"(<Tag ItemID="M" DataType="5" ModbusType="2" ModbusAddr="4"/>)"));
    CXmlDocument doc;
    // Puts the position inside an empty Vars element, so that both saved tags become its children
    // one after the other.
    doc.SetText("<Vars/>");
    doc.FindElement("Vars");
    doc.IntoElement();
    DeviceOf(*tree).Tag(0).SaveXml(doc);
    tree->Variables().Tag(0).SaveXml(doc);
    const std::string text = doc.GetText();
    // ItemName is built from the path of driver, channel, device and tag, while a memory tag below
    // has its ItemID alone. In the description only "<" is escaped again; a bare ">" is legal in
    // an XML attribute. The attribute order is part of the comparison, because the text is
    // searched as one piece.
    EXPECT_NE(text.find(R"(ItemName="P.C.D.T" ItemID="T" RegisterID="3" Address="40001" EnableSubAddr="1" SubAddress="48" DataType="2" ModbusType="3" ModbusAddr="7" Writable="1" Description="a &lt;b>" SaveToHistory="2" EnableScaling="1")"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<Conversion Bias="0.5" MinRawRange="1" MaxRawRange="2" MinEngRange="3" MaxEngRange="1e+06")"),
              std::string::npos)
        << text;
    // Attributes missing from the source are written out with their defaults, so a saved element
    // is complete.
    EXPECT_NE(text.find(R"(ItemName="M" ItemID="M" RegisterID="0" Address="" EnableSubAddr="0" SubAddress="0" DataType="5" ModbusType="2" ModbusAddr="4" Writable="0" Description="" SaveToHistory="0" EnableScaling="0")"),
              std::string::npos)
        << text;
    // Both searches must meet at the same position, which holds only if ID is the first attribute
    // of the first Tag element. Its value is left open.
    EXPECT_EQ(text.find("<Tag ID=\""), text.find("<Tag"));
}

TEST(RunTagConcurrency, ReadersNeverMeetAHalfReplacedText) {
    auto tree = LoadText(Project("", R"(<Tag ItemID="S" DataType="8"/>)"));
    CRunTag& tag = DeviceOf(*tree).Tag(0);
    // Even rounds write "second" and odd ones the longer text, so every update replaces a text of
    // another length. A reader that saw a half-finished exchange would get a mixture or a cut
    // string.
    std::thread writer([&tag] {
        const TagValue a = Text("first value text");
        const TagValue b = Text("second");
        for (int i = 0; i < 2000; ++i) tag.UpdateValue(i % 2 ? &a : &b, kQualityGood);
    });
    for (int i = 0; i < 2000; ++i) {
        const std::string text = ValueText(tag);
        // Empty is allowed because the reader may run before the first update. Any other text must
        // be one of the two in full.
        ASSERT_TRUE(text.empty() || text == "first value text" || text == "second") << text;
    }
    // The writer holds a reference to a tag of the tree, so it has to finish before the tree is
    // destroyed at the end of the test.
    writer.join();
}

}  // namespace
}  // namespace velmora
