// A master writes a device's Float and Double one register at a time (function
// code 6), most significant word first or last, first to a device that takes
// writes into its registers only 100 ms after it acknowledged them, then to one
// that takes them at once. Each time the device ends with exactly the value the
// master wrote, sent whole, in both word orders of the project. A device that
// took a value and then went back to its own is completed from what it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <string>
#include <vector>

#include "delayed_device.h"
#include "gateway_under_test.h"
#include "support/modbus_master.h"
#include "support/runtime_process.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

struct WideTag {
    const char* name;
    int dataType;
    int deviceAddress;  // from 1; both tags in one packet, so both are good together
    int modbusAddr;
    int registers;
};

const WideTag kTags[] = {{"F", 6, 1, 10, 2}, {"D", 7, 3, 20, 4}};

uint64_t Bits(const WideTag& tag, double number) {
    if (tag.registers == 2) return std::bit_cast<uint32_t>(static_cast<float>(number));
    return std::bit_cast<uint64_t>(number);
}

class PartialWrites : public ::testing::TestWithParam<int> {};

TEST_P(PartialWrites, LeaveTheDeviceWithTheValueWritten) {
    const bool littleEndian = GetParam() != 0;
    CDelayedDevice device;
    ASSERT_TRUE(device.Start());
    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = device.Port();
    project.rootAttributes = "LittleEndian=\"" + std::to_string(GetParam()) + "\"";
    for (const WideTag& tag : kTags) {
        project.deviceTags += DeviceTag(tag.name, tag.dataType, tag.deviceAddress, tag.modbusAddr);
    }
    CRunTimeProcess runtime;
    CModbusMaster master(project.serverPort);
    ASSERT_TRUE(StartWithGoodDevice(runtime, master, project));

    const double numbers[] = {1234.5, -0.0625, 98765.4321, 3.14159, -2718.28, 0.333, 42.42, -7.77};
    const double* number = numbers;
    for (const auto delay : {100ms, 0ms}) {
        device.SetApplyDelay(delay);
        for (const WideTag& tag : kTags) {
            for (const bool highFirst : {true, false}) {
                SCOPED_TRACE(::testing::Message() << tag.name << ", taken after " << delay.count() << " ms, "
                                                  << (highFirst ? "high" : "low") << " word first");
                const uint64_t bits = Bits(tag, *number++);
                const std::vector<uint16_t> served = ServedWords(bits, tag.registers, littleEndian);
                std::vector<int> order(static_cast<size_t>(tag.registers));
                std::iota(order.begin(), order.end(), 0);
                // With LittleEndian the most significant word lies at the tag's address.
                if (littleEndian != highFirst) std::reverse(order.begin(), order.end());
                for (const int i : order) ASSERT_TRUE(master.WriteRegister(tag.modbusAddr + i, served[i]));

                const auto address = static_cast<uint16_t>(tag.deviceAddress - 1);
                const std::vector<uint16_t> expected = ServedWords(bits, tag.registers, false);  // low word first
                ASSERT_TRUE(device.WaitForTaken({address, expected})) << "the value never went out whole: the device holds "
                                                                      << ::testing::PrintToString(device.Holding(
                                                                             address, tag.registers));
                EXPECT_EQ(device.Holding(address, tag.registers), expected);
            }
        }
    }
}

// The device took a master's DWord X, the gateway read it, and then the device
// went back to its old value W by itself (a PLC clearing a command word): a
// master's later write of the low half is completed with W's high half, which
// is what a master reading the tag's registers sees.
TEST(PartialWritesAfterTheDeviceMovedOn, CompleteWhatTheDeviceShows) {
    CDelayedDevice device;
    ASSERT_TRUE(device.Start());
    GatewayProjectText project;
    project.serverPort = PickFreePort();
    project.devicePort = device.Port();
    constexpr int kServed = 10;
    project.deviceTags = DeviceTag("L", 4, 1, kServed);
    CRunTimeProcess runtime;
    CModbusMaster master(project.serverPort);
    ASSERT_TRUE(StartWithGoodDevice(runtime, master, project));

    // Low word first, in the gateway's registers as in the device's.
    const std::vector<uint16_t> old = device.Holding(0, 2);
    const std::vector<uint16_t> taken = {0x0001, 0x0002};
    ASSERT_TRUE(master.WriteRegisters(kServed, taken));
    ASSERT_TRUE(device.WaitForTaken({0, taken}));
    ASSERT_TRUE(device.WaitForReads(2));  // the gateway read the value taken
    device.SetHolding(0, old);
    ASSERT_TRUE(device.WaitForReads(2));  // and the old value, back again

    ASSERT_TRUE(master.WriteRegister(kServed, 0x0005));
    const std::vector<uint16_t> expected = {0x0005, old[1]};
    EXPECT_TRUE(device.WaitForTaken({0, expected})) << "the device holds "
                                                    << ::testing::PrintToString(device.Holding(0, 2));
}

INSTANTIATE_TEST_SUITE_P(WordOrders, PartialWrites, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "LittleEndian" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace velmora::testing
