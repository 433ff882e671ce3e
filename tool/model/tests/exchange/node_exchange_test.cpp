// The exchange forms on the real project tree: tags pasted into a group,
// device tags through a CSV file into another device, internal variables
// through a workbook into another project.
#include "exchange/node_tag_target.h"

#include <gtest/gtest.h>

#include "exchange/csv_exchange.h"
#include "exchange/sheet_exchange.h"
#include "exchange/tag_clipboard.h"
#include "nodes/project_model.h"
#include "support/event_capture.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "support/temp_folder.h"

namespace velmora::tool {
namespace {

using namespace testing;

// Holds one small project: a driver, a channel and two devices on it, the first device with a
// group. The tests copy from the first device or its group and look at names, addresses, register
// places and the registry after a transfer through CNodeTagTarget.
class NodeExchangeTest : public ::testing::Test {
protected:
    // The exports take a vector of const pointers in list order; the pointers still belong to the
    // node, so use them before its tags are removed.
    std::vector<const CTagItem*> TagsOf(const CGroupNode& node) { return {node.Tags().begin(), node.Tags().end()}; }

    ProtocolFolder shipped;
    TempFolder dir;
    EventCapture events;
    CProjectModel model;
    // Members are built in declaration order and each helper takes a node made above it, so the
    // model, driver, channel, devices and group must keep this order.
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CChannelNode& channel = AddChannel(driver, "C1");
    CDeviceNode& first = AddDevice(channel, "Dev1", 1);
    CGroupNode& group = AddGroup(first, "G1");
    CDeviceNode& second = AddDevice(channel, "Dev2", 2);
    // Both tags have register id 3, so their addresses compete. The Float fills two Modbus
    // registers, 40 and 41, the Word at 50 just one; the expected places 42 and 51 follow from
    // that.
    CTagItem& flow = AddTag(first, "Flow", 3, "40001", kTypeFloat, kModbusHoldingRegisters, 40);
    CTagItem& level = AddTag(group, "Level", 3, "40003", kTypeWord, kModbusHoldingRegisters, 50);
};

TEST_F(NodeExchangeTest, PastedIntoAGroupTagsAvoidTheDevicesNamesAddressesAndRegisters) {
    const std::vector<const CTagItem*> copied = {&flow, &level};
    const std::string block = CopyTags(copied);
    const int countBefore = model.GetTagCount();

    CNodeTagTarget target(group);
    const std::vector<CTagItem*> pasted = PasteTags(block, target);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(target.AddedTags(), pasted);
    EXPECT_EQ(model.GetTagCount(), countBefore + 2);
    EXPECT_EQ(pasted[0]->Name, "Flow") << "free in the group";
    // The group already holds a Level, so a number is appended; Flow stands in the device's own
    // list, which does not count here.
    EXPECT_EQ(pasted[1]->Name, "Level1");
    EXPECT_EQ(pasted[0]->Address, "40002") << "40001 is taken by the device's own tag";
    EXPECT_EQ(pasted[1]->Address, "40004");
    EXPECT_EQ(pasted[0]->GetOwner(), &group);
    EXPECT_EQ(pasted[0]->ModbusAddr, 42) << "the Float at 40 covers 40 and 41";
    EXPECT_EQ(pasted[1]->ModbusAddr, 51);
    // A tag in a group is registered under the unit of its device.
    EXPECT_EQ(model.Registry().GetTag(first.GetUnit(), kModbusHoldingRegisters, 42), pasted[0]);
    EXPECT_EQ(group.Tags().GetCount(), 3u);
}

TEST_F(NodeExchangeTest, PastedIntoTheDeviceTagsAvoidTheAddressesOfItsGroupsUnderTheSameRegisterKind) {
    // Gives the group a tag of register id 4, so the paste has to find a free address under each
    // of two kinds: 40003 becomes 40004 under 3, 40005 becomes 40006 under 4.
    CTagItem& otherKind = AddTag(group, "Other", 4, "40005", kTypeWord, kModbusHoldingRegisters, 60);
    const std::vector<const CTagItem*> copied = {&level, &otherKind};
    CNodeTagTarget target(first);
    const std::vector<CTagItem*> pasted = PasteTags(CopyTags(copied), target);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->Name, "Level") << "names are unique in the device's own list only";
    EXPECT_EQ(pasted[0]->Address, "40004") << "40003 is taken in the group";
    EXPECT_EQ(pasted[1]->Address, "40006");
    EXPECT_EQ(pasted[0]->GetOwner(), &first);
}

TEST_F(NodeExchangeTest, DeviceTagsTravelThroughACsvFileToAnotherDevice) {
    // With Flow this makes two rows of different data and register types. Level lies in the group
    // and is not in the device's own list, hence the count of 2 below.
    AddTag(first, "Valve", 0, "12", kTypeBoolean, kModbusCoils, 3);
    const auto file = dir / "dev1.csv";
    ASSERT_TRUE(ExportTagsCsv(file, TagsOf(first)));
    const int countBefore = model.GetTagCount();

    CNodeTagTarget target(second);
    ASSERT_EQ(ImportTagsCsv(file, target), CsvImportResult::Imported);
    EXPECT_EQ(model.GetTagCount(), countBefore + 2);
    // The loop reads both lists by the same index, so unequal lengths must stop the test here.
    ASSERT_EQ(second.Tags().GetCount(), first.Tags().GetCount());
    for (std::size_t i = 0; i < first.Tags().GetCount(); ++i) {
        const CTagItem& original = *first.Tags().GetAt(i);
        const CTagItem& imported = *second.Tags().GetAt(i);
        // Both rows are written with the number 1, so they may differ in the device name alone.
        // The last "Dev1" in the row is swapped; if the row held none, replace would throw
        // std::out_of_range.
        std::string expected = original.WriteCsvRow(1);
        expected.replace(expected.rfind("Dev1"), 4, "Dev2");
        EXPECT_EQ(imported.WriteCsvRow(1), expected);
        EXPECT_EQ(imported.RegisterID, original.RegisterID) << imported.Name;
        EXPECT_EQ(imported.Writable, original.Writable) << imported.Name;
        EXPECT_EQ(imported.Digital, original.Digital) << imported.Name;
        // Dev1 still holds the same register numbers; the unit keeps the two devices apart.
        EXPECT_EQ(model.Registry().GetTag(second.GetUnit(), imported.ModbusType, imported.ModbusAddr), &imported);
    }
    EXPECT_EQ(target.AddedTags().size(), 2u);
}

TEST_F(NodeExchangeTest, VariablesTravelThroughAWorkbookToAnotherProject) {
    AddVariable(model, "Speed", kTypeFloat, kModbusHoldingRegisters, 1).ModbusID = 1;
    // Its ModbusID is left as AddVariable sets it; the lookup in station 1 at the end needs it to
    // be 1, as for Speed.
    CTagItem& alarm = AddVariable(model, "Alarm", kTypeBoolean, kModbusCoils, 9);
    alarm.Description = "Horn";
    const auto file = dir / "variables.xls";
    ASSERT_TRUE(ExportVariableWorkbook(file, TagsOf(model.Variables())));

    // Another model has its own registry, so the variables can keep their registers and nothing
    // needs to move.
    CProjectModel other;
    CNodeTagTarget target(other.Variables());
    ASSERT_TRUE(ImportVariableWorkbook(file, target));
    EXPECT_EQ(other.GetTagCount(), 2);
    ASSERT_EQ(other.Variables().Tags().GetCount(), 2u);
    // Matched by name, so this test does not depend on the order of the imported list.
    for (const CTagItem* original : model.Variables().Tags()) {
        const CTagItem* imported = other.Variables().FindTagByName(original->Name);
        ASSERT_NE(imported, nullptr) << original->Name;
        EXPECT_TRUE(imported->IsVariable());
        EXPECT_EQ(imported->DataType, original->DataType);
        EXPECT_EQ(imported->ModbusID, original->ModbusID);
        EXPECT_EQ(imported->ModbusType, original->ModbusType);
        EXPECT_EQ(imported->ModbusAddr, original->ModbusAddr);
        EXPECT_EQ(imported->Description, original->Description);
        EXPECT_EQ(other.Registry().GetTag(other.Registry().UnitOfStation(1), imported->ModbusType, imported->ModbusAddr),
                  imported);
    }
}

}  // namespace
}  // namespace velmora::tool
