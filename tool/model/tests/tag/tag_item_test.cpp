/*
 * Tests a tag item from its defaults through its live value to the texts and corrections derived
 * from its fields. Most cases are table rows that set plain fields on a fresh tag and then call
 * one method. Where a full name or a message is involved, a fake owner supplies the name prefix
 * and an event capture collects what the tag reports. One test writes values from a second thread
 * while the main thread reads them.
 */
#include "tag/tag_item.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/event_capture.h"
#include "support/fake_tag_owner.h"

namespace velmora::tool {
namespace {

using testing::EventCapture;
using testing::FakeTagOwner;

// The default scaling maps raw 0 to 10 onto 0 to 1000. The second tag shows that two tags made in
// one process get different ids.
TEST(TagItem, NewTagDefaults) {
    CTagItem tag;
    EXPECT_EQ(tag.DataType, kTypeBoolean);
    EXPECT_EQ(tag.GetQuality(), kToolQualityUncertain);
    EXPECT_EQ(tag.ModbusID, 1);
    EXPECT_EQ(tag.ModbusType, kModbusCoils);
    EXPECT_EQ(tag.ModbusAddr, 0);
    EXPECT_EQ(tag.EnableScaling, 0);
    EXPECT_EQ(tag.EnableSubAddr, 0);
    EXPECT_EQ(tag.GetChangeCount(), 0);
    EXPECT_EQ(tag.Scaling.Bias, 0);
    EXPECT_EQ(tag.Scaling.MinEngRange, 0);
    EXPECT_EQ(tag.Scaling.MaxEngRange, 1000);
    EXPECT_EQ(tag.Scaling.MinRawRange, 0);
    EXPECT_EQ(tag.Scaling.MaxRawRange, 10);
    CTagItem other;
    EXPECT_NE(tag.Id(), other.Id());
}

// The second call repeats both value and quality, so neither the count nor the time text moves. A
// new quality with the same value counts as a change, and so does a new value with the same
// quality, which brings the count to 3.
TEST(TagItem, SetValueCountsChangesOfValueOrQualityOnly) {
    CTagItem tag;
    tag.SetValue("12", kToolQualityGood, "10:00:00");
    tag.SetValue("12", kToolQualityGood, "10:00:01");
    EXPECT_EQ(tag.GetChangeCount(), 1);
    EXPECT_EQ(tag.GetTimeText(), "10:00:00") << "an unchanged value keeps its time text";
    tag.SetValue("12", kToolQualityBad, "10:00:02");
    EXPECT_EQ(tag.GetChangeCount(), 2);
    EXPECT_EQ(tag.GetQuality(), kToolQualityBad);
    tag.SetValue("13", kToolQualityBad, "10:00:03");
    EXPECT_EQ(tag.GetChangeCount(), 3);
    EXPECT_EQ(tag.GetTimeText(), "10:00:03");

    // The argument decides the quality left behind: Bad for true, Uncertain for false. A reset is
    // not counted as a change, even where it alters the quality.
    tag.ResetValue(true);
    EXPECT_EQ(tag.GetQuality(), kToolQualityBad);
    tag.ResetValue(false);
    EXPECT_EQ(tag.GetQuality(), kToolQualityUncertain);
    EXPECT_EQ(tag.GetTimeText(), "");
    EXPECT_EQ(tag.GetValueText(), "13") << "a reset keeps the value text";
    EXPECT_EQ(tag.GetChangeCount(), 3);
}

// The writer stores 1 to 5000, each different from the one before, so each call must raise the
// count by one.
TEST(TagItem, SetValueFromTheMonitorThreadWhileTheViewReads) {
    CTagItem tag;
    constexpr int kValues = 5000;
    std::thread monitor([&] {
        for (int i = 1; i <= kValues; ++i) tag.SetValue(std::to_string(i), kToolQualityGood, std::to_string(i));
    });
    int lastCount = 0;
    // Ends only when all 5000 changes have been counted; a lost count would keep the loop running.
    while (lastCount < kValues) {
        const int count = tag.GetChangeCount();
        ASSERT_GE(count, lastCount);
        lastCount = count;
        const std::string value = tag.GetValueText();
        // Before the first value arrives the text is empty, and std::stoi throws on an empty text.
        if (!value.empty()) {
            ASSERT_GE(std::stoi(value), 1);
        }
    }
    monitor.join();
    // After the join no writer is left, so the text must be the last value written.
    EXPECT_EQ(tag.GetValueText(), std::to_string(kValues));
}

// One row of inputs with the two texts expected from them: the list of set bits, and the address
// with that list behind a dot.
struct TextCase {
    const char* name;
    int dataType;
    int enableSubAddr;
    uint32_t subAddress;
    const char* address;
    std::string maskBits;
    std::string addressText;
};

// For a Word, 0x8005 has bits 0, 2 and 15 set, while 0x10003 loses bit 16 and lists 0 and 1. The
// dot depends on EnableSubAddr alone: a Float with the mask on gives "7." although it has no bits
// to list, and a Word with it off gives "400" although the mask text is still "0,1".
TEST(TagItem, MaskAndAddressTexts) {
    const TextCase cases[] = {
        {"Word mask", kTypeWord, 1, 0x8005, "400", "0,2,15", "400.0,2,15"},
        {"Word ignores bits above 15", kTypeWord, 1, 0x10003, "400", "0,1", "400.0,1"},
        {"Short", kTypeShort, 1, 0x3, "400", "0,1", "400.0,1"},
        {"DWord", kTypeDWord, 1, 0x80000001, "7", "0,31", "7.0,31"},
        {"Long", kTypeLong, 1, 0x00010000, "7", "16", "7.16"},
        {"Float has no mask bits", kTypeFloat, 1, 0xFFFF, "7", "", "7."},
        {"Boolean", kTypeBoolean, 1, 0x1, "7", "", "7."},
        {"mask off", kTypeWord, 0, 0x3, "400", "0,1", "400"},
        {"empty mask", kTypeWord, 1, 0, "400", "", "400."},
    };
    for (const TextCase& c : cases) {
        CTagItem tag;
        tag.DataType = c.dataType;
        tag.EnableSubAddr = c.enableSubAddr;
        tag.SubAddress = c.subAddress;
        tag.Address = c.address;
        EXPECT_EQ(tag.GetMaskBitText(), c.maskBits) << c.name;
        EXPECT_EQ(tag.GetAddressText(), c.addressText) << c.name;
    }
}

// The count is in registers of 16 bits, so a Float takes 2 and a Double 4. Codes outside the known
// types, here 10 and -1, count as one register.
TEST(TagItem, NamesOfCodesAndRegisterCounts) {
    struct NameCase {
        int dataType;
        const char* name;
        int registers;
    };
    const NameCase cases[] = {
        {kTypeNone, "None", 1},     {kTypeBoolean, "Boolean", 1}, {kTypeWord, "Word", 1},
        {kTypeShort, "Short", 1},   {kTypeDWord, "DWord", 2},     {kTypeLong, "Long", 2},
        {kTypeFloat, "Float", 2},   {kTypeDouble, "Double", 4},   {kTypeString, "String", 128},
        {kTypeTime, "Time", 1},     {10, "kept", 1},              {-1, "kept", 1},
    };
    for (const NameCase& c : cases) {
        CTagItem tag;
        tag.DataType = c.dataType;
        // Preset so that an unknown code can be seen to leave the caller's text untouched.
        std::string name = "kept";
        tag.GetDataTypeName(name);
        EXPECT_EQ(name, c.name) << c.dataType;
        EXPECT_EQ(tag.GetRegisterCount(), c.registers) << c.dataType;
    }
    const char* modbusNames[] = {"0X(Coil Status)", "1X(Input Status)", "3X(Input Register)",
                                 "4X(Holding Register)", "kept"};
    // Type 4 lies one past the last Modbus type and must leave the name as it was.
    for (int type = 0; type <= 4; ++type) {
        CTagItem tag;
        tag.ModbusType = type;
        std::string name = "kept";
        tag.GetModbusTypeName(name);
        EXPECT_EQ(name, modbusNames[type]);
    }
}

// The mark is added when the text is read, not when the value is stored: switching scaling on
// after SetValue is enough to show it.
TEST(TagItem, ValueTextMarksScaledTags) {
    CTagItem tag;
    tag.SetValue("12", kToolQualityGood, "");
    EXPECT_EQ(tag.GetValueText(), "12");
    tag.EnableScaling = 1;
    EXPECT_EQ(tag.GetValueText(), "12 *");
    tag.ModbusAddr = 40001;
    EXPECT_EQ(tag.GetModbusAddrText(), "40001");
}

// An empty text passes as digits, so callers that need a number must check for it separately.
// Signs and blanks do not pass.
TEST(TagItem, DigitText) {
    EXPECT_TRUE(CTagItem::IsDigitText(""));
    EXPECT_TRUE(CTagItem::IsDigitText("0123"));
    EXPECT_FALSE(CTagItem::IsDigitText("12a"));
    EXPECT_FALSE(CTagItem::IsDigitText("-1"));
    EXPECT_FALSE(CTagItem::IsDigitText(" 1"));
}

// The expect fields hold the tag's state after the rules have run, and messages holds the reports
// in the order they were raised.
struct RuleCase {
    const char* name;
    int dataType;
    int enableSubAddr;
    uint32_t subAddress;
    int enableScaling;
    int expectSubAddr;
    uint32_t expectSubAddress;
    int expectScaling;
    std::vector<std::string> messages;
};

// The mask is settled before scaling. A scaled Double with mask 3 first loses the mask and may
// then keep its scaling without a message; a scaled Word with mask 0x1FFFF is cut to 0xFFFF, still
// has a mask, and so loses its scaling too, giving both messages in that order. Types that cannot
// have a mask lose it silently, and a Boolean can be neither masked nor scaled.
TEST(TagItem, ConsistencyRules) {
    const std::string overflow = "'Drv.Ch.Dev.T' Maskbit overflow!";
    const std::string scale = "'Drv.Ch.Dev.T' Scale Error!";
    const RuleCase cases[] = {
        {"Word mask in range", kTypeWord, 1, 0xFFFF, 0, 1, 0xFFFF, 0, {}},
        {"Word mask overflow", kTypeWord, 1, 0x10000, 0, 1, 0xFFFF, 0, {overflow}},
        {"Short mask overflow", kTypeShort, 1, 0xFFFFFFFF, 0, 1, 0xFFFF, 0, {overflow}},
        {"DWord takes any mask", kTypeDWord, 1, 0xFFFFFFFF, 0, 1, 0xFFFFFFFF, 0, {}},
        {"Long takes any mask", kTypeLong, 1, 0x80000000, 0, 1, 0x80000000, 0, {}},
        {"Float loses its mask silently", kTypeFloat, 1, 3, 0, 0, 0, 0, {}},
        {"Boolean loses mask and scaling", kTypeBoolean, 1, 3, 1, 0, 0, 0, {scale}},
        {"Double loses its mask", kTypeDouble, 1, 3, 1, 0, 0, 1, {}},
        {"String loses its mask", kTypeString, 1, 3, 0, 0, 0, 0, {}},
        {"Time loses its mask", kTypeTime, 1, 3, 0, 0, 0, 0, {}},
        {"no mask clears the bits", kTypeWord, 0, 0x30, 0, 0, 0, 0, {}},
        {"scaled Boolean", kTypeBoolean, 0, 0, 1, 0, 0, 0, {scale}},
        {"scaled masked Word", kTypeWord, 1, 0x1, 1, 1, 0x1, 0, {scale}},
        {"overflow and scaling", kTypeWord, 1, 0x1FFFF, 1, 1, 0xFFFF, 0, {overflow, scale}},
        {"scaled Word", kTypeWord, 0, 0, 1, 0, 0, 1, {}},
        {"scaled Float", kTypeFloat, 0, 0, 1, 0, 0, 1, {}},
    };
    CModbusRegistry registry;
    FakeTagOwner device(registry, "Drv.Ch.Dev.", 1);
    EventCapture events;
    for (const RuleCase& c : cases) {
        CTagItem tag;
        // The messages quote the full name, so the owner with its prefix must be set before the
        // rules run.
        tag.SetOwner(&device);
        tag.Name = "T";
        tag.DataType = c.dataType;
        tag.EnableSubAddr = c.enableSubAddr;
        tag.SubAddress = c.subAddress;
        tag.EnableScaling = c.enableScaling;
        tag.ApplyConsistencyRules();
        EXPECT_EQ(tag.EnableSubAddr, c.expectSubAddr) << c.name;
        EXPECT_EQ(tag.SubAddress, c.expectSubAddress) << c.name;
        EXPECT_EQ(tag.EnableScaling, c.expectScaling) << c.name;
        // The capture is shared by all rows while each row lists only its own messages, so the
        // comparison relies on Texts giving what came in since the last call.
        EXPECT_EQ(events.Texts(), c.messages) << c.name;
    }
}

// The name is worked out from the current owner at each call: the prefix appears with the device
// and goes again when the owner changes. A tag without an owner has its bare name.
TEST(TagItem, FullNames) {
    CModbusRegistry registry;
    FakeTagOwner device(registry, "Driver1.Channel_1.Device1.Group1.", 1);
    // An owner made without a prefix plays the list of variables, whose tags have no path in front
    // of their names.
    FakeTagOwner variables(registry);
    CTagItem tag;
    tag.Name = "T1";
    EXPECT_EQ(tag.GetFullName(), "T1");
    tag.SetOwner(&device);
    EXPECT_EQ(tag.GetFullName(), "Driver1.Channel_1.Device1.Group1.T1");
    EXPECT_FALSE(tag.IsVariable());
    tag.SetOwner(&variables);
    EXPECT_EQ(tag.GetFullName(), "T1");
    EXPECT_TRUE(tag.IsVariable());
}

}  // namespace
}  // namespace velmora::tool
