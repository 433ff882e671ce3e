/*
 * Tests how a tag is written to XML and read back, in the form used for device tags and in the one
 * used for variables. The document has a cursor: a container must be found and entered before a
 * tag is saved into it, and a tag element must be found before it is loaded. On loading, a device
 * tag also consults its owner for the register kind, so the owner is set first. The last test
 * covers the scaling arithmetic, which needs no XML.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/xml_document.h"
#include "support/fake_tag_owner.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

using testing::FakeTagOwner;

class TagXmlTest : public ::testing::Test {
protected:
    // Gives the device two register kinds, with ids 4 and 0. Any other id is unknown to it.
    TagXmlTest() : device(registry, "D1.C1.Dev1.", 1), variables(registry) {
        device.registers.push_back({"Holding", 0, 1, 4, "4X"});
        device.registers.push_back({"Coils", 1, 1, 0, "0X"});
    }

    // The tag element's text as written into a "Tags" container.
    static std::string Saved(const CTagItem& tag) {
        // The checks are EXPECT and not ASSERT because a fatal assertion needs a function that
        // returns void.
        CXmlDocument doc;
        EXPECT_TRUE(doc.SetText("<Tags/>"));
        EXPECT_TRUE(doc.FindElement("Tags"));
        EXPECT_TRUE(doc.IntoElement());
        tag.SaveXml(doc);
        return doc.GetText();
    }

    // A failed ASSERT leaves only this function; the calling test goes on with the tag as it was.
    static void Load(CTagItem& tag, const std::string& element, int version) {
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetText(element));
        ASSERT_TRUE(doc.FindElement("Tag"));
        tag.LoadXml(doc, version);
    }

    // Declared before the two owners because both are constructed with it, and members are built
    // in order of declaration.
    CModbusRegistry registry;
    FakeTagOwner device;
    FakeTagOwner variables;
};

// Compares one unbroken piece of text, so a changed attribute order fails as much as a changed
// value. ItemName holds the full name with the owner's prefix, ItemID the bare one.
TEST_F(TagXmlTest, DeviceTagWritesEveryAttributeInOrder) {
    CTagItem tag;
    tag.SetOwner(&device);
    tag.Name = "T1";
    tag.RegisterID = 4;
    tag.RegisterName = "4X";
    tag.Address = "400";
    tag.EnableSubAddr = 1;
    tag.SubAddress = 0x80000001;
    tag.DataType = kTypeDWord;
    tag.ModbusType = kModbusHoldingRegisters;
    tag.ModbusAddr = 12;
    tag.Writable = 1;
    tag.Description = "a <b> & \"c\"";
    tag.SaveToHistory = 3;
    tag.EnableScaling = 1;
    tag.Scaling.Bias = 0.5;
    tag.Scaling.MaxRawRange = 4095;
    tag.Scaling.MaxEngRange = 1.0 / 3;
    const std::string text = Saved(tag);
    const std::string id = std::to_string(tag.Id());
    // The mask is written as a signed 32-bit number: 0x80000001 becomes -2147483647. In the
    // description, >, unlike <, & and the quote, is written unescaped.
    EXPECT_NE(text.find("<Tag ID=\"" + id +
                        "\" ItemName=\"D1.C1.Dev1.T1\" ItemID=\"T1\" RegisterID=\"4\" RegisterName=\"4X\" "
                        "Address=\"400\" EnableSubAddr=\"1\" SubAddress=\"-2147483647\" DataType=\"4\" "
                        "ModbusType=\"3\" ModbusAddr=\"12\" Writable=\"1\" Digital=\"0\" "
                        "Description=\"a &lt;b> &amp; &quot;c&quot;\" SaveToHistory=\"3\" EnableScaling=\"1\">"),
              std::string::npos)
        << text;
    // One third needs 16 digits here; a shorter form would not read back as the same double.
    EXPECT_NE(text.find("<Conversion Bias=\"0.5\" MinRawRange=\"0\" MaxRawRange=\"4095\" MinEngRange=\"0\" "
                        "MaxEngRange=\"0.3333333333333333\"/>"),
              std::string::npos)
        << text;

    // The same tag without scaling must leave the element out altogether.
    tag.EnableScaling = 0;
    EXPECT_EQ(Saved(tag).find("Conversion"), std::string::npos);
}

// Only the register id is binding. The name "stale" goes into the file, but on loading the
// device's definition for id 0 replaces it with "0X" and also sets both flags.
TEST_F(TagXmlTest, DeviceTagReadsBackWithTheDriversRegisterKind) {
    CTagItem written;
    written.SetOwner(&device);
    written.Name = "T1";
    written.RegisterID = 0;
    written.RegisterName = "stale";
    written.Address = "17";
    written.EnableSubAddr = 1;
    written.SubAddress = 0xFFFFFFFF;
    written.DataType = kTypeLong;
    written.ModbusType = kModbusInputRegisters;
    written.ModbusAddr = 9;
    written.Description = "d";
    written.SaveToHistory = 7;
    written.EnableScaling = 1;
    // The initializer runs bias, engineering range, raw range, whereas the file lists the raw
    // range before the engineering one.
    written.Scaling = {0.0001234567, -10, 123456.789, 0, 16777215};  // more than six digits

    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(Saved(written)));
    ASSERT_TRUE(doc.FindElement("Tags"));
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.FindElement("Tag"));
    CTagItem read;
    read.SetOwner(&device);
    read.LoadXml(doc, 1);
    EXPECT_EQ(read.Name, "T1");
    EXPECT_EQ(read.RegisterName, "0X");
    EXPECT_EQ(read.Digital, 1);
    EXPECT_EQ(read.Writable, 1);
    EXPECT_EQ(read.Address, "17");
    EXPECT_EQ(read.EnableSubAddr, 1);
    // Stored as -1 in the file, so this also shows that a negative number turns back into the full
    // mask.
    EXPECT_EQ(read.SubAddress, 0xFFFFFFFFu);
    EXPECT_EQ(read.DataType, kTypeLong);
    EXPECT_EQ(read.ModbusType, kModbusInputRegisters);
    EXPECT_EQ(read.ModbusAddr, 9);
    EXPECT_EQ(read.Description, "d");
    EXPECT_EQ(read.SaveToHistory, 7);
    EXPECT_EQ(read.EnableScaling, 1);
    // Compared exactly, without a tolerance: the written digits must give back the same double.
    EXPECT_EQ(read.Scaling.Bias, 0.0001234567);
    EXPECT_EQ(read.Scaling.MinEngRange, -10);
    EXPECT_EQ(read.Scaling.MaxEngRange, 123456.789);
    EXPECT_EQ(read.Scaling.MaxRawRange, 16777215);
}

// The device has no kind 77, so the file's own attributes count. A missing name becomes "Error",
// and missing flags leave the tag's values alone.
TEST_F(TagXmlTest, UnknownRegisterKindKeepsWhatTheFileSays) {
    struct Case {
        const char* element;
        const char* registerName;
        int digital;
        int writable;
    };
    for (const Case& c : {Case{R"(<Tag ItemID="T" RegisterID="77" RegisterName="Timer" Digital="1" Writable="0"/>)",
                               "Timer", 1, 0},
                          Case{R"(<Tag ItemID="T" RegisterID="77" Digital="0" Writable="1"/>)", "Error", 0, 1},
                          Case{R"(<Tag ItemID="T" RegisterID="77"/>)", "Error", 1, 1}}) {
        CTagItem tag;
        tag.SetOwner(&device);
        // Both flags start at 1 so that the last row can tell an untouched flag from one reset to
        // 0.
        tag.Digital = 1;
        tag.Writable = 1;
        Load(tag, c.element, 1);
        EXPECT_EQ(tag.RegisterName, c.registerName) << c.element;
        EXPECT_EQ(tag.Digital, c.digital) << c.element;
        EXPECT_EQ(tag.Writable, c.writable) << c.element;
    }
}

// In version 0 the attribute is a bit number and is turned into a mask: 3 gives 8 and 31 gives
// 0x80000000. Numbers outside 0 to 31 give an empty mask, and "x" reads as 0, hence bit 0 and mask
// 1. From version 1 the number is the mask itself, so 3 stays 3.
TEST_F(TagXmlTest, OldFilesHoldABitNumber) {
    struct BitCase {
        const char* stored;
        int version;
        uint32_t mask;
    };
    const BitCase cases[] = {
        {"3", 0, 8},   {"0", 0, 1},  {"31", 0, 0x80000000}, {"32", 0, 0}, {"40", 0, 0},
        {"-1", 0, 0},  {"x", 0, 1},  {"3", 1, 3},           {"-1", 1, 0xFFFFFFFF},
    };
    for (const BitCase& c : cases) {
        CTagItem tag;
        tag.SetOwner(&device);
        Load(tag, std::string(R"(<Tag ItemID="T" EnableSubAddr="1" SubAddress=")") + c.stored + "\"/>", c.version);
        EXPECT_EQ(tag.SubAddress, c.mask) << c.stored << " version " << c.version;
    }
}

// Switching scaling on without a Conversion element is valid and leaves the range at raw 0 to 10
// and engineering 0 to 1000.
TEST_F(TagXmlTest, ScalingWithoutConversionKeepsTheDefaults) {
    CTagItem tag;
    tag.SetOwner(&device);
    Load(tag, R"(<Tag ItemID="T" EnableScaling="1"/>)", 1);
    EXPECT_EQ(tag.EnableScaling, 1);
    EXPECT_EQ(tag.Scaling.MaxEngRange, 1000);
    EXPECT_EQ(tag.Scaling.MaxRawRange, 10);

    CTagItem off;
    off.SetOwner(&device);
    Load(off, R"(<Tag ItemID="T" EnableScaling="0"><Conversion Bias="5"/></Tag>)", 1);
    EXPECT_EQ(off.Scaling.Bias, 0) << "a Conversion is read only when scaling is on";
}

// A variable has a value and a station number but no register or address. Its Writable and Digital
// attributes follow from the Modbus type, not from the tag's own fields.
TEST_F(TagXmlTest, VariableFormBothWays) {
    CTagItem variable;
    variable.SetOwner(&variables);
    variable.Name = "V1";
    variable.DataType = kTypeFloat;
    variable.Value = "  1.5 \t";
    variable.ModbusID = 3;
    variable.ModbusType = kModbusHoldingRegisters;
    variable.ModbusAddr = 100;
    variable.Description = "level";
    variable.SaveToHistory = 2;
    variable.EnableScaling = 1;
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<Vars/>"));
    ASSERT_TRUE(doc.FindElement("Vars"));
    ASSERT_TRUE(doc.IntoElement());
    variable.SaveVariableXml(doc);
    const std::string text = doc.GetText();
    // Saving trims the blanks in the tag itself, not only in the text it writes.
    EXPECT_EQ(variable.Value, "1.5");
    EXPECT_NE(text.find("<Tag ID=\"" + std::to_string(variable.Id()) +
                        "\" ItemName=\"V1\" ItemID=\"V1\" DataType=\"6\" Value=\"1.5\" ModbusID=\"3\" "
                        "ModbusType=\"3\" ModbusAddr=\"100\" Writable=\"1\" Digital=\"0\" Description=\"level\" "
                        "SaveToHistory=\"2\" EnableScaling=\"1\"><Conversion "),
              std::string::npos)
        << text;

    // Types 0 and 2 are the extremes: coils are both writable and digital, input registers
    // neither. Type 1 is digital but read-only, and type 3, checked above, is writable but not
    // digital.
    struct AreaFlags {
        int modbusType;
        const char* writable;
        const char* digital;
    };
    for (const AreaFlags& c : {AreaFlags{0, "1", "1"}, AreaFlags{1, "0", "1"}, AreaFlags{2, "0", "0"}}) {
        variable.ModbusType = c.modbusType;
        // A new document for each type, so that flags written in an earlier pass cannot satisfy
        // the search.
        CXmlDocument area;
        ASSERT_TRUE(area.SetText("<Vars/>"));
        ASSERT_TRUE(area.FindElement("Vars"));
        ASSERT_TRUE(area.IntoElement());
        variable.SaveVariableXml(area);
        const std::string flags = std::string("Writable=\"") + c.writable + "\" Digital=\"" + c.digital + "\"";
        EXPECT_NE(area.GetText().find(flags), std::string::npos) << c.modbusType;
    }

    // The text was saved before the loop changed ModbusType, so it still says 3.
    ASSERT_TRUE(doc.SetText(text));
    ASSERT_TRUE(doc.FindElement("Vars"));
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.FindElement("Tag"));
    CTagItem read;
    read.SetOwner(&variables);
    read.LoadVariableXml(doc);
    EXPECT_EQ(read.Name, "V1");
    EXPECT_EQ(read.DataType, kTypeFloat);
    EXPECT_EQ(read.Value, "1.5");
    EXPECT_EQ(read.ModbusID, 3);
    EXPECT_EQ(read.ModbusType, kModbusHoldingRegisters);
    EXPECT_EQ(read.ModbusAddr, 100);
    EXPECT_EQ(read.Description, "level");
    EXPECT_EQ(read.Digital, 0);
    // The file says Writable="1", yet the tag reads 0: this flag is not taken over when a variable
    // is loaded.
    EXPECT_EQ(read.Writable, 0);
}

// An empty ModbusID must count as missing; read as a number it would replace the default station 1
// with 0.
TEST_F(TagXmlTest, VariableWithoutStationKeepsStationOne) {
    for (const char* element : {R"(<Tag ItemID="V" ModbusID=""/>)", R"(<Tag ItemID="V"/>)"}) {
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetText(element));
        ASSERT_TRUE(doc.FindElement("Tag"));
        // No owner is set: the variable form loads without one, as there is no register kind to
        // look up.
        CTagItem variable;
        variable.LoadVariableXml(doc);
        EXPECT_EQ(variable.ModbusID, 1) << element;
    }
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(R"(<Tag ItemID="V" ModbusID="7" SaveToHistory="4" EnableScaling="1">)"
                            R"(<Conversion Bias="2" MinRawRange="1" MaxRawRange="5" MinEngRange="10" MaxEngRange="50"/>)"
                            R"(</Tag>)"));
    ASSERT_TRUE(doc.FindElement("Tag"));
    CTagItem variable;
    variable.LoadVariableXml(doc);
    EXPECT_EQ(variable.ModbusID, 7);
    EXPECT_EQ(variable.SaveToHistory, 4);
    EXPECT_EQ(variable.Scaling.MinRawRange, 1);
    EXPECT_EQ(variable.Scaling.MaxEngRange, 50);
}

// Engineering is (raw - MinRaw) * (MaxEng - MinEng) / (MaxRaw - MinRaw) + MinEng + Bias. With raw
// 4 to 20 onto -50 to 50, raw 12 gives 8 * 100 / 16 - 50 = 0. The last row has a falling range:
// 2.5 gives 100 - 25 - 1 = 74.
TEST(TagScaling, RawAndEngineeringBothWays) {
    struct ScaleCase {
        CTagScaling scaling;
        double raw;
        double engineering;
    };
    const ScaleCase cases[] = {
        {CTagScaling{}, 5, 500},
        {CTagScaling{}, 0, 0},
        {CTagScaling{10, 0, 100, 0, 4095}, 4095, 110},
        {CTagScaling{0, -50, 50, 4, 20}, 12, 0},
        {CTagScaling{-1, 100, 0, 0, 10}, 2.5, 74},
    };
    for (const ScaleCase& c : cases) {
        // Both directions are computed in floating point, so a small tolerance absorbs the
        // rounding.
        EXPECT_NEAR(c.scaling.ToEngineering(c.raw), c.engineering, 1e-9) << c.raw;
        EXPECT_NEAR(c.scaling.ToRaw(c.engineering), c.raw, 1e-9) << c.engineering;
    }
}

}  // namespace
}  // namespace velmora::tool
