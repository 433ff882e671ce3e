// The road of a value and of a write through the real program: netmbap polls
// a libmodbus server, a script copies the device tag and its status tag into
// memory tags that a master reads, the master watches the status tag's own
// discrete input as well, and a master's write to the device tag's
// register reaches the server through the command queue. The server then goes
// away and comes back; with ResetValue the copied value reads 0 meanwhile. A
// second device tag far from the first is read in a packet of its own, so the
// device goes bad only when both packets fail.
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

constexpr int kFollow = 1;      // memory tag: the device tag's value
constexpr int kLink = 2;        // memory tag: the device's status
constexpr int kDeviceTag = 5;   // where the device tag is mapped in unit 1
constexpr int kFarDeviceTag = 6;  // a device tag in another packet
constexpr int kStatusInput = 1;  // the status tag's discrete input in unit 1

std::unique_ptr<CLibmodbusTcpServer> StartDevice(uint16_t port, uint16_t firstRegister) {
    auto device = std::make_unique<CLibmodbusTcpServer>();
    if (!device->Start(port)) return nullptr;
    device->SetHolding(0, firstRegister);
    return device;
}

class DeviceRoad : public ::testing::TestWithParam<int> {};

TEST_P(DeviceRoad, ValuesWritesAndStatusFollowTheDevice) {
    const int resetValue = GetParam();
    std::unique_ptr<CLibmodbusTcpServer> device = StartDevice(0, 123);
    ASSERT_TRUE(device);
    const uint16_t devicePort = device->Port();

    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = devicePort;
    project.rootAttributes = "ResetValue=\"" + std::to_string(resetValue) + "\"";
    project.deviceTags = DeviceTag("T", 2, 1, kDeviceTag) + DeviceTag("Far", 2, 300, kFarDeviceTag);
    project.memoryTags = MemoryTag("Follow", 2, kFollow) + MemoryTag("Link", 2, kLink);
    project.script =
        "SetTagValue(\"Follow\", ReadFromTag(\"P.C.D.T\")); SetTagValue(\"Link\", ReadFromTag(\"$.P.C.D.CommStatus\"));";
    CRunTimeProcess runtime;
    runtime.WriteProject(project.Xml());
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    CModbusMaster master(project.serverPort);
    ASSERT_TRUE(master.Connect());

    ASSERT_TRUE(master.WaitForRegisters(kFollow, {123})) << runtime.Output();
    EXPECT_TRUE(master.WaitForRegisters(kLink, {1}));
    EXPECT_TRUE(master.WaitForInput(kStatusInput, true));
    device->SetHolding(0, 456);
    EXPECT_TRUE(master.WaitForRegisters(kFollow, {456}));

    ASSERT_TRUE(master.WriteRegisters(kDeviceTag, {77}));
    EXPECT_TRUE(WaitUntil([&] { return device->Holding(0) == 77; }, 10s)) << "the write never reached the device";
    EXPECT_TRUE(master.WaitForRegisters(kFollow, {77}));

    device.reset();  // the device goes away
    EXPECT_TRUE(master.WaitForRegisters(kLink, {0}, 30s)) << runtime.Output();
    EXPECT_TRUE(master.WaitForInput(kStatusInput, false));
    EXPECT_TRUE(master.WaitForRegisters(kFollow, {static_cast<uint16_t>(resetValue ? 0 : 77)}));
    EXPECT_TRUE(runtime.WaitForOutput("127.0.0.1:" + std::to_string(devicePort) + " cannot be reached", 10s))
        << runtime.Output();

    device = StartDevice(devicePort, 99);  // and comes back
    ASSERT_TRUE(device);
    EXPECT_TRUE(master.WaitForRegisters(kLink, {1}, 30s)) << runtime.Output();
    EXPECT_TRUE(master.WaitForInput(kStatusInput, true));
    EXPECT_TRUE(master.WaitForRegisters(kFollow, {99}));
}

INSTANTIATE_TEST_SUITE_P(ResetValue, DeviceRoad, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "ResetValue" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace velmora::testing
