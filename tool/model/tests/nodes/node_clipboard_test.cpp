/*
 * Copies parts of a project tree to a byte string with CopyNode and pastes them back, checking
 * what the copy keeps and what has to change beside the original. A successful paste returns a
 * detached node in a unique_ptr, which joins the tree when the test hands it to AddDriver or
 * AddDevice. Its tags are registered and counted in the model already before that, so a paste that
 * is refused or thrown away has to leave the model's tag count as it was. Names, stations,
 * addresses and ports are chosen from what the paste target and the model hold at that moment.
 */
#include "nodes/node_clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "support/event_capture.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

using namespace testing;

// The order of the members matters: `driver` is built from `model` and `channel` from `driver`.
// Both are references to nodes in the model's tree, so they last no longer than those nodes.
class NodeClipboardTest : public ::testing::Test {
protected:
    // The cast holds for a driver whose plugin makes serial channels, such as "serialframe" below.
    // With the fixture's "netmbap" driver it would be undefined behaviour, as that one makes
    // network channels.
    CSerialPortChannel& Serial(CDriverNode& driver, const std::string& name, int port) {
        auto& channel = static_cast<CSerialPortChannel&>(AddChannel(driver, name));
        channel.Port = port;
        return channel;
    }

    ProtocolFolder shipped;
    CProjectModel model;
    CDriverNode& driver = AddDriver(model, "D1", "netmbap");
    CChannelNode& channel = AddChannel(driver, "C1");
};

// Fills fields at each level of the tree with values of their own, so that a field lost on the way
// shows up. The driver's name and the channel's address count on, while the channel name, station
// and unit inside the copy stay.
TEST_F(NodeClipboardTest, ADriverComesBackWholeUnderAFreeName) {
    static_cast<CNetWorkChannel&>(channel).IP = "192.168.1.10";
    CDeviceNode& device = AddDevice(channel, "Dev1", 3);
    device.StationID = "5";
    device.WordSwap = 1;
    device.FloatSwap = 6;
    device.BitMaxSpan = 80;
    AddTag(device, "Speed", 3, "10", kTypeFloat, kModbusHoldingRegisters, 20);
    AddTag(AddGroup(device, "Motor"), "Run", 0, "3", kTypeBoolean, kModbusCoils, 4);
    driver.PollingTime = 250;
    const std::string bytes = CopyNode(driver);
    // Taken before the paste, so that the difference below is what the pasted driver's own two
    // tags add.
    const int tagsBefore = model.GetTagCount();

    std::unique_ptr<CDriverNode> pasted = PasteDriver(model, bytes);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Name, "D2");
    EXPECT_EQ(pasted->PluginName, "netmbap");
    EXPECT_EQ(pasted->PollingTime, 250);
    ASSERT_EQ(pasted->Channels().GetCount(), 1u);
    const auto& line = static_cast<const CNetWorkChannel&>(*pasted->Channels().GetAt(0));
    EXPECT_EQ(line.Name, "C1");
    // The address moves on from .10 to .11 although the channel was pasted as part of its driver
    // and not by itself.
    EXPECT_EQ(line.IP, "192.168.1.11");
    ASSERT_EQ(line.Devices().GetCount(), 1u);
    const CDeviceNode& copy = *line.Devices().GetAt(0);
    EXPECT_EQ(copy.StationID, "5");
    EXPECT_EQ(copy.DeviceID, 3);
    EXPECT_EQ(copy.WordSwap, 1);
    EXPECT_EQ(copy.FloatSwap, 6);
    EXPECT_EQ(copy.BitMaxSpan, 80);
    ASSERT_NE(copy.FindTagByName("Speed"), nullptr);
    EXPECT_EQ(copy.FindTagByName("Speed")->DataType, kTypeFloat);
    ASSERT_EQ(copy.Groups().GetCount(), 1u);
    EXPECT_NE(copy.Groups().GetAt(0)->FindTagByName("Run"), nullptr);
    // "Speed" in the device and "Run" in its group count as soon as the paste returns, before the
    // driver is added to the model.
    EXPECT_EQ(model.GetTagCount(), tagsBefore + 2);
    // `pasted` is empty after the move, so the driver is looked up in the model: D1 has index 0
    // and the copy index 1.
    model.AddDriver(std::move(pasted));
    EXPECT_EQ(model.Drivers().GetAt(1)->GetFullName(), "D2.");
}

TEST_F(NodeClipboardTest, APastedDeviceTakesTheNextStationOfTheChannel) {
    // Station and unit are worked out separately. With a device in the target, station "5" becomes
    // 7 + 1 = "8" and the unit 3 + 1 = 4. In an empty target the copy counts on from its own
    // values: "5" gives "6", an empty station gives "1", and unit 9 gives 10. "1.2" and the
    // eleven-digit text, which is beyond a 32-bit int, are kept as they are, and the unit then
    // also starts from the copy's own 9.
    struct Case {
        const char* stationId;
        bool channelHasDevices;
        const char* expectedStation;
        int expectedDeviceId;
    };
    // The copied device keeps unit 9, so a copy that would take it goes on to 10.
    for (const Case& c : {Case{"5", true, "8", 4}, Case{"1.2", true, "1.2", 10}, Case{"5", false, "6", 10},
                          Case{"", false, "1", 10}, Case{"12345678901", true, "12345678901", 10}}) {
        CChannelNode& source = AddChannel(driver, "Source");
        CDeviceNode& original = AddDevice(source, "Dev", 9);
        original.StationID = c.stationId;
        const std::string bytes = CopyNode(original);
        CChannelNode& target = AddChannel(driver, "Target");
        // Its station 7 and unit 3 are what a numeric station counts on from.
        if (c.channelHasDevices) AddDevice(target, "Last", 3).StationID = "7";

        std::unique_ptr<CDeviceNode> pasted = PasteDevice(target, bytes);
        ASSERT_NE(pasted, nullptr) << c.stationId;
        EXPECT_EQ(pasted->StationID, c.expectedStation) << c.stationId;
        EXPECT_EQ(pasted->DeviceID, c.expectedDeviceId) << c.stationId;
        EXPECT_EQ(pasted->GetUnit(), model.Registry().UnitOfStation(c.expectedDeviceId)) << c.stationId;
        // Both channels go after each row, so that units 3 and 9 and the two channel names are
        // free again for the next one.
        driver.RemoveChannel(&source, true);
        driver.RemoveChannel(&target, true);
    }
}

TEST_F(NodeClipboardTest, APastedDeviceGoesPastTheUnitsOtherDevicesServeAndSaysWhichItTook) {
    EventCapture events;
    // The paste counts on from this device: station 7 gives 8, and unit 3 gives 4, which Four
    // serves, then 5, which Five serves, then 6. Unit 7 is never reached.
    AddDevice(channel, "Last", 3).StationID = "7";
    CChannelNode& other = AddChannel(driver, "C2");
    CDeviceNode& four = AddDevice(other, "Four", 4);
    AddDevice(other, "Five", 5);
    AddDevice(other, "Seven", 7);
    AddTag(four, "T", 3, "1", kTypeWord, kModbusHoldingRegisters, 12);

    std::unique_ptr<CDeviceNode> pasted = PasteDevice(channel, CopyNode(four));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->StationID, "8");
    EXPECT_EQ(pasted->DeviceID, 6) << "after the last device's 3, units 4 and 5 are served";
    // In this message "Device ID" is the StationID and "Modbus Station" is the DeviceID, the
    // reverse of what the field names suggest.
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Device 'D1.C1.Four' pasted: Device ID 8, Modbus Station 6."});
    // Both tags sit at holding register 12. The registry tells them apart by unit, so the paste
    // must not displace the original's entry.
    EXPECT_EQ(model.Registry().GetTag(four.GetUnit(), kModbusHoldingRegisters, 12), four.FindTagByName("T"));
    EXPECT_EQ(model.Registry().GetTag(pasted->GetUnit(), kModbusHoldingRegisters, 12), pasted->FindTagByName("T"));
    channel.AddDevice(std::move(pasted));

    // A move: cut from its channel and pasted after Seven, whose next unit 8 Eight serves.
    AddDevice(channel, "Eight", 8);
    // Index 1 is the copy of Four: Last was there before it and Eight was added after it.
    CDeviceNode& moved = *channel.Devices().GetAt(1);
    // The bytes have to be taken before the removal, as `moved` must not be used once its device
    // is gone.
    const std::string bytes = CopyNode(moved);
    channel.RemoveDevice(&moved, true);
    pasted = PasteDevice(other, bytes);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->DeviceID, 9);
    // The name becomes Four1 because C2 still has its own Four. The first paste's message is not
    // in this list, so reading Texts() also empties it.
    EXPECT_EQ(events.Texts(), std::vector<std::string>{"Device 'D1.C2.Four1' pasted: Device ID 2, Modbus Station 9."});
}

// Counting on applies to the node that is pasted itself. Devices that come along inside a channel
// keep both numbers, even unit 4, which B in C1 serves at the same time.
TEST_F(NodeClipboardTest, DevicesInsideAPastedChannelKeepTheirStations) {
    AddDevice(channel, "A", 3).StationID = "5";
    AddDevice(channel, "B", 4).StationID = "6";
    std::unique_ptr<CChannelNode> pasted = PasteChannel(driver, CopyNode(channel));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Name, "C2");
    ASSERT_EQ(pasted->Devices().GetCount(), 2u);
    EXPECT_EQ(pasted->Devices().GetAt(0)->StationID, "5");
    EXPECT_EQ(pasted->Devices().GetAt(1)->DeviceID, 4);
}

// With the original as the channel's last device, name and unit each go one on, and the tag is
// registered under the new unit 2.
TEST_F(NodeClipboardTest, APastedDeviceNameAndItsTagsFindTheirPlaces) {
    CDeviceNode& original = AddDevice(channel, "Dev1", 1);
    AddTag(original, "T", 3, "1", kTypeWord, kModbusHoldingRegisters, 12);
    std::unique_ptr<CDeviceNode> pasted = PasteDevice(channel, CopyNode(original));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Name, "Dev2");
    EXPECT_EQ(pasted->DeviceID, 2);
    EXPECT_EQ(model.Registry().GetTag(pasted->GetUnit(), kModbusHoldingRegisters, 12), pasted->FindTagByName("T"));
}

TEST_F(NodeClipboardTest, NetworkAddressesCountOnInTheirLastPart) {
    auto& line = static_cast<CNetWorkChannel&>(channel);
    // The number after the last dot goes up by one with no upper limit, so 255 gives 256. Text
    // without a dot, or with nothing before it, stays unchanged. A last part that is not a number
    // counts as 0, so "a.b" gives "a.1".
    for (const auto& [ip, expected] : {std::pair{"192.168.1.10", "192.168.1.11"}, std::pair{"10.0.0.255", "10.0.0.256"},
                                       std::pair{"host", "host"}, std::pair{".5", ".5"}, std::pair{"a.b", "a.1"}}) {
        line.IP = ip;
        // The copy is never added to the driver, so each row is pasted beside the same single
        // channel.
        std::unique_ptr<CChannelNode> pasted = PasteChannel(driver, CopyNode(line));
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(static_cast<CNetWorkChannel&>(*pasted).IP, expected) << ip;
    }
}

TEST_F(NodeClipboardTest, ASerialChannelTakesTheNextFreePort) {
    CDriverNode& serial = AddDriver(model, "S", "serialframe");
    // Ports 0 and 1 belong to the channels A and B and port 2 to the enabled server, so the copy
    // of A gets 3. The second server names 3 as well, but does not hold it while it is disabled.
    CSerialPortChannel& com1 = Serial(serial, "A", 0);
    Serial(serial, "B", 1);
    model.Servers.Rtu[0].EnablePort = 1;
    model.Servers.Rtu[0].ComPort = 2;
    model.Servers.Rtu[1].ComPort = 3;  // not enabled
    std::unique_ptr<CChannelNode> pasted = PasteChannel(serial, CopyNode(com1));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(static_cast<CSerialPortChannel&>(*pasted).Port, 3);

    com1.Port = 9;  // a port no channel uses stays
    pasted = PasteChannel(serial, CopyNode(com1));
    // A itself holds port 9 by now, so its copy goes one further.
    EXPECT_EQ(static_cast<CSerialPortChannel&>(*pasted).Port, 10);
}

TEST_F(NodeClipboardTest, CutShortOrLyingBytesPasteNothing) {
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    AddTag(device, "T", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    AddTag(AddGroup(device, "G"), "U", 3, "2", kTypeWord, kModbusHoldingRegisters, 2);
    const std::string bytes = CopyNode(driver);
    const int tags = model.GetTagCount();
    // Starts at length 0, so the empty string is tried too. Each cut falls at another place in the
    // data, and none may yield a partial driver.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_EQ(PasteDriver(model, bytes.substr(0, length)), nullptr) << length;
    }
    // One byte too many is refused as well: the data has to be used up exactly.
    EXPECT_EQ(PasteDriver(model, bytes + '\0'), nullptr);
    // H is empty, so its tag count is the last thing written. The four bytes are overwritten with
    // the lowest byte first, which reads as 0x7FFFFFFF.
    std::string lying = CopyNode(AddGroup(device, "H"));
    lying.replace(lying.size() - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));  // a tag count of 2^31-1
    EXPECT_EQ(PasteGroup(device, lying), nullptr);
    EXPECT_EQ(PasteDevice(channel, std::string(3, 'x')), nullptr);
    // Tags read before a paste failed must have been taken out of the count again.
    EXPECT_EQ(model.GetTagCount(), tags);
    EXPECT_NE(PasteDriver(model, bytes), nullptr);
    // The pasted driver was a temporary that is destroyed by now, and its two tags left the count
    // with it.
    EXPECT_EQ(model.GetTagCount(), tags);
}

// CopyNode writes the bad text without complaint; it is the paste that checks it and logs which
// property was refused.
TEST_F(NodeClipboardTest, ANameOrTagTextWithAControlCharacterPastesNothing) {
    CDeviceNode& device = AddDevice(channel, "Dev1", 1);
    CTagItem& tag = AddTag(AddGroup(device, "G"), "U", 3, "2", kTypeWord, kModbusHoldingRegisters, 2);
    EventCapture events;
    device.Name = "Dev\x1B";
    EXPECT_EQ(PasteDevice(channel, CopyNode(device)), nullptr);
    // The name is put right first, so that the next refusal can come from the description alone,
    // which sits two levels down in a tag of a group.
    device.Name = "Dev1";
    tag.Description = "a\vb";
    EXPECT_EQ(PasteDevice(channel, CopyNode(device)), nullptr);
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"'Name' does not accept control characters!",
                                                         "'Description' does not accept control characters!"}));
    tag.Description = "ab";
    // The same device pastes once the text is clean, so nothing else in it caused the refusals.
    EXPECT_NE(PasteDevice(channel, CopyNode(device)), nullptr);
}

}  // namespace
}  // namespace velmora::tool
