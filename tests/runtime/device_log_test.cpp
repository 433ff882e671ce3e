// What the log says of a device that no read succeeds on: one that keeps
// silent does not answer, named with the unit the gateway asks; one that
// answers every read with an exception refuses, and is never said not to answer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "gateway_under_test.h"
#include "support/libmodbus_peer.h"
#include "support/runtime_process.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

struct FailingDevice {
    const char* name;
    bool silent;
    const char* stationId;
    int address;  // of its tag, from 1; past the device's 1000 registers it refuses
    const char* line;
    const char* neverLine;
};

const FailingDevice kDevices[] = {
    {"Silent", true, "7", 1, "Device 'P.C.D' (unit 7) does not answer", "refuses"},
    {"Refusing", false, "1", 5000, "Device 'P.C.D' (unit 1) answers but refuses every read", "does not answer"},
};

void PrintTo(const FailingDevice& device, std::ostream* out) { *out << device.name; }

class DeviceLog : public ::testing::TestWithParam<FailingDevice> {};

TEST_P(DeviceLog, SaysWhetherTheDeviceAnswers) {
    const FailingDevice& failing = GetParam();
    drivers::testing::CLibmodbusTcpServer device;
    ASSERT_TRUE(device.Start());
    device.SetSilent(failing.silent);
    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = device.Port();
    project.stationId = failing.stationId;
    project.deviceTags = DeviceTag("T", 2, failing.address, 10);
    CRunTimeProcess runtime;
    runtime.WriteProject(project.Xml());
    ASSERT_TRUE(runtime.Start()) << runtime.Output();

    ASSERT_TRUE(runtime.WaitForOutput(failing.line, 20s)) << runtime.Output();
    // Both lines would come from the same poll cycle.
    EXPECT_EQ(runtime.Output().find(failing.neverLine), std::string::npos) << runtime.Output();
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceLog, ::testing::ValuesIn(kDevices),
                         [](const ::testing::TestParamInfo<FailingDevice>& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::testing
