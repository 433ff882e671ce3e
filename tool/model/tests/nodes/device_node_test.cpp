/*
 * Checks how a device node looks after its communication status tag and its share of the Modbus
 * registry. Devices with the same station number share one unit, and with it one set of addresses,
 * even across channels. Status tags therefore have to find free inputs among the tags of all those
 * devices, and deleting a device may release only what it claimed itself. The tests build a small
 * project under one driver and channel, change it, and compare the registry with the tags.
 */
#include "nodes/device_node.h"

#include <gtest/gtest.h>

#include <memory>

#include "nodes/project_model.h"
#include "support/event_capture.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"

namespace velmora::tool {
namespace {

using namespace testing;

// The member order matters: the driver is created in the model and the channel in the driver, so
// each has to be declared after what it is built from.
class DeviceNodeTest : public ::testing::Test {
protected:
    CModbusRegistry& Registry() { return model.Registry(); }

    ProtocolFolder shipped;
    CProjectModel model;
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CChannelNode& channel = AddChannel(driver, "C1");
};

TEST_F(DeviceNodeTest, StatusTagIsMadeOnceAndRenamedAfterTheDevice) {
    CDeviceNode& device = AddDevice(channel, "Device1", 4);
    device.EnsureCommStatusTag();
    const CTagItem* status = device.GetStatusTag();
    ASSERT_NE(status, nullptr);
    // The name is put together from driver, channel and device behind a "$." prefix, so it goes
    // out of date when one of them is renamed.
    EXPECT_EQ(status->Name, "$.D1.C1.Device1.CommStatus");
    EXPECT_EQ(status->Description, "Device Communication Status");
    EXPECT_EQ(status->Digital, 1);
    EXPECT_EQ(status->Writable, 0);
    EXPECT_EQ(status->DataType, kTypeBoolean);
    EXPECT_EQ(status->ModbusType, kModbusInputs);
    EXPECT_EQ(status->ModbusID, 4);
    EXPECT_EQ(status->ModbusAddr, 1);
    EXPECT_EQ(Registry().GetTag(device.GetUnit(), kModbusInputs, 1), status);

    device.Name = "Pump";
    // The second call brings the name up to date on the same object. The pointer taken earlier
    // stays valid, and the model still counts a single tag.
    device.EnsureCommStatusTag();
    EXPECT_EQ(device.GetStatusTag(), status);
    EXPECT_EQ(status->Name, "$.D1.C1.Pump.CommStatus");
    EXPECT_EQ(model.GetTagCount(), 1);
}

TEST_F(DeviceNodeTest, StatusTagsOfOneStationTakeTheNextFreeInput) {
    CDeviceNode& first = AddDevice(channel, "A", 1);
    CDeviceNode& second = AddDevice(channel, "B", 1);
    CDeviceNode& other = AddDevice(channel, "C", 2);
    // Takes input 2 of station 1. The first status tag then gets 1, the second skips 1 and 2 and
    // gets 3, and the device of station 2 starts at 1 in its own unit.
    AddTag(first, "Bit", 1, "1", kTypeBoolean, kModbusInputs, 2);
    // Created after the devices and the tag, so that it sees only the messages of the status tags.
    EventCapture events;
    for (CDeviceNode* device : {&first, &second, &other}) device->EnsureCommStatusTag();
    EXPECT_EQ(first.GetStatusTag()->ModbusAddr, 1);
    EXPECT_EQ(second.GetStatusTag()->ModbusAddr, 3);
    EXPECT_EQ(other.GetStatusTag()->ModbusAddr, 1);
    EXPECT_TRUE(events.Texts().empty()) << "a status tag the tool makes had no address to move from";
}

TEST_F(DeviceNodeTest, ASecondStatusTagReplacesTheFirst) {
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    for (int address : {5, 9}) {
        auto status = std::make_unique<CTagItem>();
        status->Name = "$.D1.C1.Dev1.CommStatus";
        status->ModbusType = kModbusInputs;
        status->ModbusAddr = address;
        // The device takes ownership. On the second round the first tag is replaced, and its input
        // 5 must be released, or the registry would go on pointing at it.
        device.SetStatusTag(std::move(status));
    }
    EXPECT_EQ(device.GetStatusTag()->ModbusAddr, 9);
    EXPECT_EQ(model.GetTagCount(), 1);
    EXPECT_EQ(Registry().GetTag(device.GetUnit(), kModbusInputs, 5), nullptr);
    EXPECT_EQ(Registry().GetTag(device.GetUnit(), kModbusInputs, 9), device.GetStatusTag());
}

TEST_F(DeviceNodeTest, DeletingOneOfTwoDevicesOfAStationKeepsTheOthersAddresses) {
    CDeviceNode& kept = AddDevice(channel, "Kept", 3);
    CDeviceNode& gone = AddDevice(channel, "Gone", 3);
    CTagItem& keptTag = AddTag(kept, "K", 3, "1", kTypeWord, kModbusHoldingRegisters, 10);
    AddTag(gone, "G", 3, "1", kTypeWord, kModbusHoldingRegisters, 20);
    kept.EnsureCommStatusTag();
    gone.EnsureCommStatusTag();
    // Kept as a value, so the lookups below do not depend on either device still being there.
    const UnitId unit = kept.GetUnit();
    ASSERT_EQ(gone.GetUnit(), unit);

    channel.RemoveDevice(&gone, true);
    EXPECT_EQ(Registry().GetTag(unit, kModbusHoldingRegisters, 10), &keptTag);
    // The kept device made its status tag first and got input 1, the other one got 2. Freeing the
    // whole unit would lose 1 as well as holding register 10.
    EXPECT_EQ(Registry().GetTag(unit, kModbusInputs, 1), kept.GetStatusTag());
    EXPECT_EQ(Registry().GetTag(unit, kModbusHoldingRegisters, 20), nullptr);
    EXPECT_EQ(Registry().GetTag(unit, kModbusInputs, 2), nullptr);

    channel.RemoveDevice(&kept, true);
    // The unit itself disappears only with the last device of its station.
    EXPECT_EQ(Registry().UnitOfStation(3), kNoUnit);
}

TEST_F(DeviceNodeTest, DeletingAChannelKeepsAnotherChannelsDeviceOfTheSameStation) {
    CChannelNode& other = AddChannel(driver, "C2");
    CDeviceNode& kept = AddDevice(other, "Kept", 7);
    AddDevice(channel, "A", 7);
    AddDevice(channel, "B", 7);
    CTagItem& keptTag = AddTag(kept, "K", 3, "1", kTypeWord, kModbusHoldingRegisters, 10);
    // Removes two devices of station 7 at once, while a third in another channel still uses the
    // unit. The channel reference of the fixture is not used after this.
    driver.RemoveChannel(&channel, true);
    EXPECT_EQ(Registry().GetTag(kept.GetUnit(), kModbusHoldingRegisters, 10), &keptTag);
}

TEST_F(DeviceNodeTest, HighestAddressCountsTheLastTagsRegisters) {
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    EXPECT_EQ(device.GetHighestModbusAddress(kModbusHoldingRegisters), 0);
    AddTag(device, "W", 3, "1", kTypeWord, kModbusHoldingRegisters, 3);
    AddTag(AddGroup(device, "G"), "D", 3, "2", kTypeDouble, kModbusHoldingRegisters, 40);
    // A double takes four registers, so the tag at 40 reaches up to 43. It sits in a group, which
    // shows that tags below the device's groups count too. A register type without tags gives 0.
    EXPECT_EQ(device.GetHighestModbusAddress(kModbusHoldingRegisters), 43);
    EXPECT_EQ(device.GetHighestModbusAddress(kModbusCoils), 0);
}

}  // namespace
}  // namespace velmora::tool
