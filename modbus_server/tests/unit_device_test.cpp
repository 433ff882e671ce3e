// The exports that keep unit devices and their cells.
#include <algorithm>

#include "slave_test_support.h"

namespace slavekit_test {
namespace {

using UnitDeviceTest = SlaveKitTest;

// The unit number is matched by its low byte: 257 is 0x0101, so it finds the device of unit 1,
// while 2 gets a device of its own.
TEST_F(UnitDeviceTest, AddingAUnitAgainGivesTheSameDeviceByLowByte) {
    SlaveDeviceHandle first = AddDevice(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AddDevice(1), first);
    EXPECT_EQ(AddDevice(257), first);
    EXPECT_NE(AddDevice(2), first);
}

TEST_F(UnitDeviceTest, NewDeviceHasTenThousandZeroCellsInEveryArea) {
    SlaveDeviceHandle device = AddDevice(3);
    for (uint16_t area = 0; area < 4; ++area) {
        SCOPED_TRACE(area);
        EXPECT_EQ(GetModbusValue(device, area, 10000), 0);
        // A refused read also gives 0, so the read above can't prove that the cell exists; this
        // accepted write does. Addresses count from 1, which makes 10000 the last cell and 10001
        // the first one refused.
        EXPECT_EQ(SetModbusValue(device, area, 10000, 7), 1);
        EXPECT_EQ(GetModbusValue(device, area, 10000), 7);
        EXPECT_EQ(SetModbusValue(device, area, 10001, 7), 0);
        EXPECT_EQ(GetTagHandle(device, area, 1), 0u);
    }
}

TEST_F(UnitDeviceTest, CellsKeepTheWholeValueAndHandle) {
    SlaveDeviceHandle device = AddDevice(4);
    EXPECT_EQ(SetModbusValue(device, 0, 1, 0x1234), 1);
    EXPECT_EQ(GetModbusValue(device, 0, 1), 0x1234);
    EXPECT_EQ(SetModbusValue(device, 3, 9999, 0xFFFF), 1);
    // The mask keeps the low 16 bits, so the check holds whether the stored 0xFFFF comes back as
    // 65535 or as -1.
    EXPECT_EQ(GetModbusValue(device, 3, 9999) & 0xFFFF, 0xFFFF);
    // The fixture's address serves as a pointer-sized value, so a handle that lost set upper bits
    // on the way would not compare equal.
    const SlaveTagHandle handle = reinterpret_cast<SlaveTagHandle>(this);
    EXPECT_EQ(SetTagHandle(device, 2, 5, handle), 1);
    EXPECT_EQ(GetTagHandle(device, 2, 5), handle);
    EXPECT_EQ(SetTagHandle(device, 2, 5, 0), 1);
    EXPECT_EQ(GetTagHandle(device, 2, 5), 0u);
}

struct RefusedCall {
    const char* what;
    bool badDevice;
    uint16_t area;
    uint16_t address;
};

void PrintTo(const RefusedCall& c, std::ostream* os) { *os << c.what; }


class RefusedCellTest : public SlaveKitTest, public ::testing::WithParamInterface<RefusedCall> {};

// Each row breaks one condition and keeps the others valid. The writes come before the reads, so a
// write that landed despite answering 0 could show up as 9 or 77.
TEST_P(RefusedCellTest, RefusesWithoutSideEffects) {
    const RefusedCall& call = GetParam();
    SlaveDeviceHandle device = AddDevice(5);
    // Its address is a handle that AddDevice never returned; the final check that it is still 0
    // shows that nothing was written through it.
    int stranger = 0;
    SlaveDeviceHandle target = call.badDevice ? static_cast<SlaveDeviceHandle>(&stranger) : device;
    EXPECT_EQ(SetModbusValue(target, call.area, call.address, 9), 0);
    EXPECT_EQ(GetModbusValue(target, call.area, call.address), 0);
    EXPECT_EQ(SetTagHandle(target, call.area, call.address, 77), 0);
    EXPECT_EQ(GetTagHandle(target, call.area, call.address), 0u);
    EXPECT_EQ(stranger, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCellTest,
                         ::testing::Values(RefusedCall{"unknown device", true, 3, 1},
                                           RefusedCall{"address zero", false, 3, 0},
                                           RefusedCall{"area four", false, 4, 1},
                                           RefusedCall{"beyond the block", false, 0, 10001}),
                         [](const auto& info) {
                             // GoogleTest parameter names may hold only letters, digits and
                             // underscores, so "address zero" becomes "address_zero".
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(UnitDeviceTest, NullHandleIsRefusedEverywhere) {
    EXPECT_EQ(RemoveModbusDevice(nullptr), 0);
    EXPECT_EQ(DefineDataBlock(nullptr, 3, 10), 0);
    EXPECT_EQ(SetModbusValue(nullptr, 3, 1, 1), 0);
}

TEST_F(UnitDeviceTest, DefineDataBlockReplacesCellsAndHandles) {
    SlaveDeviceHandle device = AddDevice(6);
    SetModbusValue(device, 3, 1, 11);
    SetTagHandle(device, 3, 1, 22);
    // Redefining area 3 from 10000 to 20 cells drops the 11 and the 22 stored at address 1, though
    // that address still lies inside the new block.
    EXPECT_EQ(DefineDataBlock(device, 3, 20), 1);
    EXPECT_EQ(GetModbusValue(device, 3, 1), 0);
    EXPECT_EQ(GetTagHandle(device, 3, 1), 0u);
    EXPECT_EQ(SetModbusValue(device, 3, 20, 1), 1);
    EXPECT_EQ(SetModbusValue(device, 3, 21, 1), 0);

    // Zero is an accepted size and leaves the area without cells, so even address 1 is refused.
    EXPECT_EQ(DefineDataBlock(device, 3, 0), 1);
    EXPECT_EQ(SetModbusValue(device, 3, 1, 1), 0);
    EXPECT_EQ(GetModbusValue(device, 3, 1), 0);
    EXPECT_EQ(DefineDataBlock(device, 4, 10), 0);
}

TEST_F(UnitDeviceTest, RemovedDeviceHandleIsRefused) {
    SlaveDeviceHandle device = AddModbusDevice(7);
    EXPECT_EQ(RemoveModbusDevice(device), 1);
    EXPECT_EQ(RemoveModbusDevice(device), 0);
    EXPECT_EQ(SetModbusValue(device, 3, 1, 1), 0);
    EXPECT_EQ(DefineDataBlock(device, 3, 1), 0);
    SlaveDeviceHandle again = AddDevice(7);
    EXPECT_EQ(GetModbusValue(again, 3, 1), 0);
}

TEST_F(UnitDeviceTest, ResetClearsValuesAndHandlesButKeepsSizes) {
    SlaveDeviceHandle device = AddDevice(8);
    DefineDataBlock(device, 2, 5);
    SetModbusValue(device, 2, 5, 3);
    // The handle sits in area 0 and the value in area 2, so the reset has to reach beyond one
    // area.
    SetTagHandle(device, 0, 9, 4);
    EXPECT_EQ(ResetModbusValue(), 1);
    EXPECT_EQ(GetModbusValue(device, 2, 5), 0);
    EXPECT_EQ(GetTagHandle(device, 0, 9), 0u);
    EXPECT_EQ(SetModbusValue(device, 2, 5, 1), 1);
    // Address 6 stays refused: the reset kept the five cells defined above and did not go back to
    // 10000.
    EXPECT_EQ(SetModbusValue(device, 2, 6, 1), 0);
}

TEST_F(UnitDeviceTest, EnablingANullCallbackAnswersZero) {
    EXPECT_EQ(EnableModbusNotify(nullptr), 0);
    EXPECT_EQ(EnableWriteNotifyEx(nullptr), 0);
    EXPECT_EQ(EnableMessageNotify(nullptr), 0);
    EXPECT_EQ(EnableErrorReporter(nullptr), 0);
    EXPECT_EQ(EnableModbusNotify([](SlaveDeviceHandle, int, int, int) {}), 1);
}

}  // namespace
}  // namespace slavekit_test
