// The manager's two frame rings: driver frames from a plug-in's callbacks with
// the device's full name, server frames from a real Modbus master, and running
// ids that wrap.
#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "frames/frame_monitor.h"
#include "manager_fixture.h"

namespace velmora::test {
namespace {

// The size check comes first because the subtraction is unsigned: with a tail longer than the text
// it would wrap to a huge position. The server frames are compared by their tail since a Modbus
// TCP frame starts with a header that holds a transaction id, ahead of the unit and function
// bytes.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

using FrameRings = ManagerTest;

TEST_F(FrameRings, DriverFramesCarryTheDeviceNameAndServerFramesTheirDirection) {
    Load(ProjectXml(port, "ShowASCII=\"1\"", DriverXml("P", "fakebatch", 500, ChannelXml("10.0.0.1", DeviceXml("D", 1, ""))),
                    VarXml("M", 2, 1)));
    Manager().Start();
    ASSERT_TRUE(Batch().PollDevice("1", {0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, {'O', 'K', ' ', 0x0D}));
    const CFrameMonitor::Snapshot driver = Manager().Frames().DriverFrames();
    // Ids count from 0, so the sent frame took 0, the received one took 1, and 2 is the next.
    EXPECT_EQ(driver.nextId, 2u);
    EXPECT_EQ(driver.slots[0].prefix, "P.C.D.(TX) ");
    EXPECT_EQ(driver.slots[0].text, "01 03 00 00 00 01 ");
    EXPECT_EQ(driver.slots[1].prefix, "P.C.D.(RX) ");
    // With ShowASCII on, O and K appear as characters, while the blank (20) and the carriage
    // return (0D) are written as hex, each followed by a space.
    EXPECT_EQ(driver.slots[1].text, "OK20 0D ");
    EXPECT_EQ(Manager().Frames().ServerFrames().nextId, 0u);

    modbus_t* master = modbus_new_tcp("127.0.0.1", port);
    modbus_set_slave(master, 1);
    modbus_set_response_timeout(master, 2, 0);
    // Connecting is retried, as the server may not be listening yet at the first attempt.
    ASSERT_TRUE(PollUntil([&] { return modbus_connect(master) == 0; }));
    uint16_t value = 0;
    EXPECT_EQ(modbus_read_registers(master, 0, 1, &value), 1);
    modbus_close(master);
    modbus_free(master);
    // The master can hold its reply before the server's sent frame is in the ring, so the test
    // waits for both ids.
    ASSERT_TRUE(PollUntil([&] { return Manager().Frames().ServerFrames().nextId >= 2; }));

    const CFrameMonitor::Snapshot server = Manager().Frames().ServerFrames();
    EXPECT_EQ(server.slots[0].prefix, "(RX) ");
    EXPECT_TRUE(EndsWith(server.slots[0].text, "01 03 00 00 00 01 ")) << server.slots[0].text;
    EXPECT_EQ(server.slots[1].prefix, "(TX) ");
    EXPECT_TRUE(EndsWith(server.slots[1].text, "01 03 02 00 00 ")) << server.slots[1].text;
    EXPECT_EQ(Manager().Frames().DriverFrames().nextId, 2u);  // the rings never mix
    Manager().Stop();
}

TEST(FrameRunningIds, WrapAfterTheLargestId) {
    constexpr uint32_t kLast = std::numeric_limits<uint32_t>::max();
    // Three rounds give each ring the ids 4294967294, 4294967295 and 0, which leaves 1 as the next
    // id. A frame's slot is its id modulo 10, so they land in slots 4, 5 and 0.
    CFrameMonitor monitor(kLast - 1);
    const uint8_t byte = 0x2A;
    for (int i = 0; i < 3; ++i) {
        monitor.AddDriverTx("", &byte, 1);
        monitor.AddServerRx(&byte, 1);
    }
    for (const CFrameMonitor::Snapshot& ring : {monitor.DriverFrames(), monitor.ServerFrames()}) {
        EXPECT_EQ(ring.nextId, 1u);
        EXPECT_EQ(ring.slots[(kLast - 1) % 10].id, kLast - 1);
        EXPECT_EQ(ring.slots[kLast % 10].id, kLast);
        EXPECT_EQ(ring.slots[0].id, 0u);
        EXPECT_EQ(ring.slots[0].text, "2A ");
    }
}

}  // namespace
}  // namespace velmora::test
