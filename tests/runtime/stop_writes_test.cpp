// Writes a master had acknowledged are still waiting for a slow device when the
// runtime is told to quit: they reach the device before the program ends. Those
// a silent device holds up past the stop's bound are counted in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "delayed_device.h"
#include "gateway_under_test.h"
#include "support/libmodbus_peer.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kTags = 10;
constexpr int kFirstServed = 10;  // the Word tags' registers in unit 1
// Polls leave the channel free most of the time: a write waits for the poll
// under way, and a poll thread busy all the time would hold writes off. The
// tags are read in one packet.
constexpr int kPollingTime = 1000;
constexpr const char* kOnePacket = "WordAdjacentSpan=\"2\" WordMaxSpan=\"32\"";
// Far above the slow device's 150 ms, so that a loaded machine does not make its replies late.
constexpr int kTimeOut = 1000;

// Device D with `count` Word tags from register 1 on, served from kFirstServed on.
GatewayProjectText WordTagProject(uint16_t devicePort, int count) {
    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = devicePort;
    project.pollingTime = kPollingTime;
    project.deviceAttributes = kOnePacket;
    for (int i = 0; i < count; ++i) {
        project.deviceTags += DeviceTag("W" + std::to_string(i), 2, i + 1, kFirstServed + i);
    }
    return project;
}

TEST(StopWrites, AcknowledgedWritesReachASlowDeviceBeforeTheProgramEnds) {
    CDelayedDevice device;
    ASSERT_TRUE(device.Start());
    device.SetReplyDelay(150ms);
    GatewayProjectText project = WordTagProject(device.Port(), kTags);
    project.timeOut = kTimeOut;
    CRunTimeProcess runtime;
    CModbusMaster master(project.serverPort);
    ASSERT_TRUE(StartWithGoodDevice(runtime, master, project));

    std::vector<CDelayedDevice::Write> acknowledged;
    for (int i = 0; i < kTags; ++i) {
        const auto value = static_cast<uint16_t>(0xA000 + i);
        ASSERT_TRUE(master.WriteRegister(kFirstServed + i, value));
        acknowledged.push_back({static_cast<uint16_t>(i), {value}});
    }
    ASSERT_EQ(runtime.Terminate(), 0) << runtime.Output();

    const std::vector<CDelayedDevice::Write> received = device.Writes();
    for (const CDelayedDevice::Write& write : acknowledged) {
        EXPECT_NE(std::find(received.begin(), received.end(), write), received.end())
            << "register " << write.address << " never got " << write.values[0] << "\n"
            << runtime.Output();
    }
    EXPECT_EQ(runtime.Output().find("were not sent"), std::string::npos) << runtime.Output();
}

TEST(StopWrites, WritesASilentDeviceHoldsUpPastTheBoundAreCountedInTheLog) {
    // Each write tries three times, waiting out the channel's time-out of 300 ms
    // each time: far more than the stop's 10 s in all.
    constexpr int kWrites = 20;
    drivers::testing::CLibmodbusTcpServer device;
    ASSERT_TRUE(device.Start());
    device.SetSilent(true);
    const GatewayProjectText project = WordTagProject(device.Port(), kWrites);
    CRunTimeProcess runtime;
    runtime.WriteProject(project.Xml());
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster master(project.serverPort);
    ASSERT_TRUE(master.Connect());
    for (int i = 0; i < kWrites; ++i) ASSERT_TRUE(master.WriteRegister(kFirstServed + i, static_cast<uint16_t>(i)));
    ASSERT_EQ(runtime.Terminate(), 0) << runtime.Output();

    const std::string output = runtime.Output();
    const size_t line = output.find(" writes to devices were not sent: the runtime stopped");
    ASSERT_NE(line, std::string::npos) << output;
    const size_t number = output.find_last_not_of("0123456789", line - 1) + 1;
    const int unsent = std::stoi(output.substr(number, line - number));
    EXPECT_GT(unsent, 0) << output;
    EXPECT_LT(unsent, kWrites) << output;
}

}  // namespace
}  // namespace velmora::testing
