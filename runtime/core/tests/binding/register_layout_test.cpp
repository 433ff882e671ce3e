// How a tag's value is laid out in Modbus registers: register counts, word
// orders, Float2Long, and when registers are written at all.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "binding_project.h"
#include "project/run_device.h"

namespace velmora {
namespace {

using test::LoadBindingProject;
using test::Project;
using test::WordOrder;

// A server device with DeviceID 1 on a driver whose plug-in does not load.
std::string ServerDevice(const std::string& tags = "") {
    // DeviceID 1 is what the memory tags' ModbusID "1" refers to; the server-unit finder installed
    // by the loader resolves that number to this device's unit.
    return test::DriverElement("absent", "<Device DeviceID=\"1\" Name=\"D\"><Tags>" + tags + "</Tags></Device>");
}

// Holds for projects whose first driver comes from ServerDevice() or is built alike. The reference
// points into the tree, so the tree must outlive it.
CRunDevice& ServerDeviceOf(CRunProjectTree& tree) { return tree.Driver(0).Channel(0).Device(0); }

// `extra` is pasted into the element as attribute text, so it has to be complete and quoted, such
// as Value="7".
std::string MemoryTag(int type, int address, const std::string& extra = "") {
    return "<Tag ItemID=\"M\" DataType=\"" + std::to_string(type) + "\" ModbusID=\"1\" ModbusType=\"3\" ModbusAddr=\"" +
           std::to_string(address) + "\" " + extra + "/>";
}

// Callers ask for more registers than a short value fills, so that a word written past its end
// shows up as well.
std::vector<int> Registers(SlaveDeviceHandle unit, int first, int count) {
    std::vector<int> words;
    for (int i = 0; i < count; ++i) words.push_back(test::Register(unit, SLAVEKIT_AREA_HOLDING_REGISTERS, first + i));
    return words;
}

// Puts the bits in unconverted, so a negative number is passed as its two's complement: 0xFFFFFFFE
// is the Long -2. Not for strings, whose value is a pointer.
TagValue Value(uint16_t type, uint64_t raw) {
    TagValue value{};
    value.type = type;
    value.value.raw = raw;
    return value;
}

// The bit pattern is kept rather than the number converted: 1.0f becomes 0x3F800000, which the
// tests then expect as the words 0x3F80 and 0x0000.
TagValue FloatValue(float number) { return Value(kTypeFloat, std::bit_cast<uint32_t>(number)); }
TagValue DoubleValue(double number) { return Value(kTypeDouble, std::bit_cast<uint64_t>(number)); }

// Scaling raises the 16-bit types from one register to two and leaves a DWord at two. Type 42
// stands for a number outside the listed types and must fall back to one register.
TEST(RegisterCount, FollowsTheTypeAndScaling) {
    struct Case {
        int type;
        bool scaled;
        int registers;
    };
    const Case cases[] = {{kTypeBoolean, false, 1}, {kTypeWord, false, 1},  {kTypeWord, true, 2},
                          {kTypeShort, false, 1},   {kTypeShort, true, 2},  {kTypeDWord, false, 2},
                          {kTypeDWord, true, 2},    {kTypeLong, false, 2},  {kTypeFloat, false, 2},
                          {kTypeDouble, false, 4},  {kTypeString, false, 128}, {kTypeNone, false, 1},
                          {kTypeTime, false, 1},    {42, false, 1}};
    for (const Case& c : cases) {
        const std::string scaling = c.scaled ? " EnableScaling=\"1\"" : "";
        // The tag sits in the device itself, not among the memory tags, so it is reached through
        // the device's tag list.
        auto tree = LoadBindingProject(Project(ServerDevice("<Tag ItemID=\"T\" DataType=\"" + std::to_string(c.type) +
                                                            "\" ModbusType=\"3\" ModbusAddr=\"1\"" + scaling + "/>")));
        EXPECT_EQ(ServerDeviceOf(*tree).Tag(0).GetRegisterCount(), c.registers)
            << "type " << c.type << (c.scaled ? " scaled" : "");
    }
}

// Each case loads its own project, because the word order is a setting of the project and not of
// the tag.
TEST(SetServerValue, WritesEachTypeInTheWordOrder) {
    struct Case {
        const char* name;
        TagValue value;
        WordOrder order;
        std::vector<int> registers;  // from address 10 on
    };
    // In `order`, LittleEndian 1 puts the high word first and 0 the low word, so 0x00010002 is
    // served as 1, 2 or as 2, 1. Float2Long cuts the fraction towards zero: -3.9 becomes -3, which
    // is 0xFFFFFFFD and so 0xFFFF, 0xFFFD. A Double keeps its bits under either setting: 1.5 is
    // 0x3FF8000000000000, with its only nonzero word at one end.
    const Case cases[] = {
        {"DWord high first", Value(kTypeDWord, 0x00010002), {1, 0}, {1, 2, 0, 0}},
        {"DWord low first", Value(kTypeDWord, 0x00010002), {0, 0}, {2, 1, 0, 0}},
        {"Long negative", Value(kTypeLong, 0xFFFFFFFE), {1, 0}, {0xFFFF, 0xFFFE, 0, 0}},
        {"Word", Value(kTypeWord, 0xBEEF), {1, 0}, {0xBEEF, 0, 0, 0}},
        {"Short", Value(kTypeShort, 0x8001), {0, 0}, {0x8001, 0, 0, 0}},
        {"Boolean byte above 1", Value(kTypeBoolean, 0x20), {0, 0}, {1, 0, 0, 0}},
        {"Float bits", FloatValue(1.0f), {1, 0}, {0x3F80, 0x0000, 0, 0}},
        {"Float bits low first", FloatValue(1.0f), {0, 0}, {0x0000, 0x3F80, 0, 0}},
        {"Float2Long 3.9", FloatValue(3.9f), {1, 1}, {0, 3, 0, 0}},
        {"Float2Long -3.9", FloatValue(-3.9f), {1, 1}, {0xFFFF, 0xFFFD, 0, 0}},
        {"Float2Long low first", FloatValue(-3.9f), {0, 1}, {0xFFFD, 0xFFFF, 0, 0}},
        {"Double most significant first", DoubleValue(1.5), {1, 0}, {0x3FF8, 0, 0, 0}},
        {"Double least significant first", DoubleValue(1.5), {0, 0}, {0, 0, 0, 0x3FF8}},
        {"Double ignores Float2Long", DoubleValue(-2.0), {1, 1}, {0xC000, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto tree = LoadBindingProject(Project(ServerDevice(), MemoryTag(c.value.type, 10)), c.order);
        CRunTag& tag = tree->Variables().Tag(0);
        tag.SetServerValue(c.value);
        EXPECT_EQ(Registers(ServerDeviceOf(*tree).Unit(), 10, 4), c.registers) << c.name;
        // The conversion concerns the registers alone: with Float2Long they hold -3 while the tag
        // still holds -3.9.
        EXPECT_TRUE(TagValuesEqual(tag.Snapshot().value.Get(), c.value)) << c.name;
    }
}

TEST(SetServerValue, StringWritesNoRegister) {
    auto tree = LoadBindingProject(Project(ServerDevice(), MemoryTag(kTypeString, 10)));
    // The marker 77 goes in after the load, so only SetServerValue could replace it. A String tag
    // counts 128 registers, yet none of them may be touched.
    SetModbusValue(ServerDeviceOf(*tree).Unit(), SLAVEKIT_AREA_HOLDING_REGISTERS, 10, 77);
    TagValue text{};
    text.type = kTypeString;
    text.value.text = const_cast<char*>("abc");
    tree->Variables().Tag(0).SetServerValue(text);
    EXPECT_EQ(test::Register(ServerDeviceOf(*tree).Unit(), SLAVEKIT_AREA_HOLDING_REGISTERS, 10), 77);
    EXPECT_EQ(TagValueText(tree->Variables().Tag(0).Snapshot().value.Get()), "abc");
}

TEST(SetServerValue, CurrentValueWritesNothingAndRaisesNoEvent) {
    auto tree = LoadBindingProject(Project(ServerDevice(), MemoryTag(kTypeWord, 10)));
    std::vector<std::string> events;
    // Installed after the load, so the list holds just the events of the calls below.
    tree->Context().SetTagChangedHook([&events](const std::string& name) { events.push_back(name); });
    CRunTag& tag = tree->Variables().Tag(0);
    const SlaveDeviceHandle unit = ServerDeviceOf(*tree).Unit();

    tag.SetServerValue(Value(kTypeWord, 5));
    EXPECT_EQ(test::Register(unit, SLAVEKIT_AREA_HOLDING_REGISTERS, 10), 5);
    EXPECT_EQ(events, std::vector<std::string>{"M"});
    // Taken after the first change; the second, equal value must leave the time stamp as it is
    // too.
    const auto stamped = tag.Snapshot().timeStamp;

    // A master changed the register meanwhile; setting the same value leaves it.
    SetModbusValue(unit, SLAVEKIT_AREA_HOLDING_REGISTERS, 10, 99);
    tag.SetServerValue(Value(kTypeWord, 5));
    EXPECT_EQ(test::Register(unit, SLAVEKIT_AREA_HOLDING_REGISTERS, 10), 99);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(tag.Snapshot().timeStamp, stamped);
    EXPECT_EQ(tag.Quality(), kQualityGood);
}

// No device has DeviceID 7, so the finder returns no unit. The tag must still take the value, and
// register 10 of unit 1 must stay 0 rather than serve as a substitute.
TEST(SetServerValue, WithoutServerDeviceOnlyTheValueChanges) {
    auto tree = LoadBindingProject(Project(ServerDevice(), "<Tag ItemID=\"M\" DataType=\"2\" ModbusID=\"7\" "
                                                           "ModbusType=\"3\" ModbusAddr=\"10\"/>"));
    CRunTag& tag = tree->Variables().Tag(0);
    tag.SetServerValue(Value(kTypeWord, 5));
    EXPECT_EQ(tag.Snapshot().value.Get().value.word, 5);
    EXPECT_EQ(test::Register(ServerDeviceOf(*tree).Unit(), SLAVEKIT_AREA_HOLDING_REGISTERS, 10), 0);
}

TEST(SetServerValue, RegistersPastTheLastAddressAreLeftOut) {
    // The device is spelled out here because it needs the AO attribute, which ServerDevice() does
    // not offer. High word first makes 3 the word that still fits at 65535.
    auto tree = LoadBindingProject(
        Project("<Driver Name=\"P\" PluginName=\"absent\" PluginType=\"1\"><Channels><Channel Name=\"C\"><Devices>"
                "<Device DeviceID=\"1\" Name=\"D\" AO=\"65535\"/></Devices></Channel></Channels></Driver>",
                MemoryTag(kTypeDWord, 65535)),
        {1, 0});
    const SlaveDeviceHandle unit = ServerDeviceOf(*tree).Unit();
    // The low word 4 would belong at 65536, which no 16-bit address can express. The 7 at the
    // bottom of the area would reveal a write that wrapped around.
    SetModbusValue(unit, SLAVEKIT_AREA_HOLDING_REGISTERS, 1, 7);
    tree->Variables().Tag(0).SetServerValue(Value(kTypeDWord, 0x00030004));
    EXPECT_EQ(test::Register(unit, SLAVEKIT_AREA_HOLDING_REGISTERS, 65535), 3);
    EXPECT_EQ(test::Register(unit, SLAVEKIT_AREA_HOLDING_REGISTERS, 1), 7);
}

// A memory tag's registers hold its value from the load on: its start value,
// or zero, which is written over whatever the cells held.
TEST(MemoryTagRegisters, HoldTheStartValueFromTheLoad) {
    struct Case {
        int type;
        const char* value;
        WordOrder order;
        std::vector<int> registers;
    };
    // 65538 is 0x00010002, hence the words 1 and 2. The Boolean "256" is served as 0 although the
    // number is not zero; its low byte is.
    const Case cases[] = {
        {kTypeWord, "7", {0, 0}, {7, 0}},
        {kTypeDWord, "65538", {1, 0}, {1, 2}},
        {kTypeDWord, "65538", {0, 0}, {2, 1}},
        {kTypeFloat, "-3.9", {1, 1}, {0xFFFF, 0xFFFD}},
        {kTypeBoolean, "256", {0, 0}, {0, 0}},
        {kTypeWord, "", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // An empty `value` leaves the Value attribute out altogether, which is the case of a tag
        // without a start value.
        const std::string initial = *c.value ? std::string("Value=\"") + c.value + "\"" : "";
        auto tree = LoadBindingProject(Project(ServerDevice(), MemoryTag(c.type, 10, initial)), c.order);
        const SlaveDeviceHandle unit = ServerDeviceOf(*tree).Unit();
        EXPECT_EQ(Registers(unit, 10, 2), c.registers) << c.type << " " << c.value;
        // Stands for a cell changed since the load; WriteMemoryRegisters must put the tag's value
        // back without the tag having changed.
        SetModbusValue(unit, SLAVEKIT_AREA_HOLDING_REGISTERS, 10, 99);
        tree->WriteMemoryRegisters();
        EXPECT_EQ(Registers(unit, 10, 2), c.registers) << "written again at start";
    }
}

// A script's WriteToTag serves the value as SetServerValue does, whatever the word order.
TEST(MemoryTagRegisters, StoredScriptValueIsServedAsSetServerValueServesIt) {
    // 258 is 0x0102, so exchanged bytes would show as 513. A Word fills one register, and the
    // order of words must not affect it.
    for (const WordOrder order : {WordOrder{1, 0}, WordOrder{0, 0}}) {
        auto tree = LoadBindingProject(Project(ServerDevice(), MemoryTag(kTypeWord, 10)), order);
        tree->Variables().Tag(0).StoreMemoryValue(Value(kTypeWord, 258));
        EXPECT_EQ(test::Register(ServerDeviceOf(*tree).Unit(), SLAVEKIT_AREA_HOLDING_REGISTERS, 10), 258);
    }
}

// A master watches the device through the discrete input of its status tag:
// 0 from the moment the project is read, then every change of the status.
TEST(StatusTagRegister, FollowsTheStatusFromTheStart) {
    // The tag's ItemID spells the path of driver P, channel C and device D, so it must follow the
    // names ServerDevice() gives them.
    const std::string project =
        Project(ServerDevice("<Tag ItemID=\"A\" DataType=\"2\"/>"),
                "<Tag ItemID=\"$.P.C.D.CommStatus\" DataType=\"1\" ModbusID=\"1\" ModbusType=\"1\" ModbusAddr=\"5\"/>");
    // Kept alive while the second project loads, so both trees hold the unit at the same time.
    const auto earlier = LoadBindingProject(project);
    const SlaveDeviceHandle unit = ServerDeviceOf(*earlier).Unit();
    SetModbusValue(unit, SLAVEKIT_AREA_DISCRETE_INPUTS, 5, 1);  // left by the earlier project
    const auto tree = LoadBindingProject(project);
    CRunDevice& device = ServerDeviceOf(*tree);
    // Without a shared unit the 0 below would prove nothing, since the 1 would have been left in a
    // different unit.
    ASSERT_EQ(device.Unit(), unit) << "both projects' devices share the unit";
    EXPECT_EQ(test::Register(unit, SLAVEKIT_AREA_DISCRETE_INPUTS, 5), 0);

    struct Step {
        const char* name;
        uint16_t quality;
        int served;
    };
    // The steps build on each other with one device. The repeated qualities check that an
    // unchanged status keeps its served value.
    const Step steps[] = {
        {"the device answers", kQualityGood, 1},
        {"it goes on answering", kQualityGood, 1},
        {"it stops answering", kQualityBad, 0},
        {"it stays silent", kQualityBad, 0},
        {"it answers again", kQualityGood, 1},
    };
    const TagValue value = Value(kTypeWord, 3);
    for (const Step& step : steps) {
        // A bad quality comes without a value, as from a device that did not answer. The quality
        // has to be set before UpdateStatusTag, which carries the resulting status to the discrete
        // input.
        device.Tag(0).UpdateValue(step.quality == kQualityGood ? &value : nullptr, step.quality);
        device.UpdateStatusTag();
        EXPECT_EQ(test::Register(unit, SLAVEKIT_AREA_DISCRETE_INPUTS, 5), step.served) << step.name;
    }
}

}  // namespace
}  // namespace velmora
