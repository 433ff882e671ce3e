// Two devices on one Modbus server station (the same DeviceID), each a
// libmodbus server of its own: a master's write to either device's register
// reaches that device, whichever of them asks for the larger block.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gateway_under_test.h"
#include "support/libmodbus_peer.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"
#include "support/wait_until.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using drivers::testing::CLibmodbusTcpServer;

struct StationDevice {
    const char* name;
    int holdingBlock;  // the device's AO
    int modbusAddr;    // where its tag is served on station 1
};

// The order matters: first and second are also the order of the two channels in the project.
struct SharedStationCase {
    const char* name;
    StationDevice first;
    StationDevice second;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const SharedStationCase& c, std::ostream* out) { *out << c.name; }

// Each device gets a channel of its own because its server listens on its own port. DeviceID and
// StationID are 1 in both, which puts them on the same station, and both tags sit at device
// address 1, the servers' register 0. Only the block size and the served address tell the two
// apart on the station.
std::string ChannelXml(const StationDevice& device, int devicePort) {
    return "<Channel Name=\"C" + std::string(device.name) + "\" IP=\"127.0.0.1\" Port=\"" +
           std::to_string(devicePort) + "\" TimeOut=\"300\"><Devices><Device Name=\"" + device.name +
           "\" DeviceID=\"1\" StationID=\"1\" AO=\"" + std::to_string(device.holdingBlock) +
           "\" IntervalDelay=\"0\" WriteDelay=\"0\"><Tags>" + DeviceTag("T", 2, 1, device.modbusAddr) +
           "</Tags><Groups/></Device></Devices></Channel>";
}

class SharedStation : public ::testing::TestWithParam<SharedStationCase> {};

TEST_P(SharedStation, AMasterWriteReachesEachDevice) {
    const SharedStationCase& param = GetParam();
    CLibmodbusTcpServer first;
    CLibmodbusTcpServer second;
    ASSERT_TRUE(first.Start() && second.Start());
    const int serverPort = PickFreePort();
    CRunTimeProcess runtime;
    runtime.WriteProject("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVZ Version=\"1\" Port=\"" +
                         std::to_string(serverPort) +
                         "\" WhichPort=\"2\"><Driver Name=\"P\" PluginName=\"netmbap\" PluginType=\"1\" "
                         "PollingTime=\"100\"><Channels>" +
                         ChannelXml(param.first, first.Port()) + ChannelXml(param.second, second.Port()) +
                         "</Channels></Driver><Vars/><JSs/></KVZ>\n");
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster master(serverPort);
    ASSERT_TRUE(master.Connect());

    // The two values differ, so a write that ended up at the wrong device would not pass for the
    // right one. The master's write can be acknowledged before the device has it, so the devices
    // are watched for up to 10 s instead of being read once.
    ASSERT_TRUE(master.WriteRegister(param.first.modbusAddr, 4321));
    ASSERT_TRUE(master.WriteRegister(param.second.modbusAddr, 8765));
    EXPECT_TRUE(WaitUntil([&] { return first.Holding(0) == 4321; }, 10s))
        << "the write never reached " << param.first.name << "\n" << runtime.Output();
    EXPECT_TRUE(WaitUntil([&] { return second.Holding(0) == 8765; }, 10s))
        << "the write never reached " << param.second.name << "\n" << runtime.Output();
}

// Address 300 lies beyond a block of 20 registers, while 7 lies within both blocks, so the write
// to 300 depends on the larger block being honoured. The second case swaps the order, so that
// neither the first nor the last device read from the project can settle the station's size
// unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Blocks, SharedStation,
    ::testing::Values(SharedStationCase{"LargerBlockFirst", {"A", 1024, 300}, {"B", 20, 7}},
                      SharedStationCase{"LargerBlockSecond", {"A", 20, 7}, {"B", 1024, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
