/*
 * Checks the registry that maps a unit, an area and an address to a tag handle. Tests get a unit
 * handle from AddUnit, or from a fake device that calls it, and then write and read cells through
 * that handle. The registry stores handles, not tags, so a cell can outlive its tag, and the later
 * tests pin down what the lookups return then. A refused write returns false and a refused read
 * gives kNoTag.
 */
#include "registry/modbus_registry.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_tag_owner.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

TEST(ModbusRegistry, UnitsPerStationLowByte) {
    CModbusRegistry registry;
    const UnitId one = registry.AddUnit(1);
    EXPECT_NE(one, kNoUnit);
    EXPECT_EQ(registry.AddUnit(1), one);
    // 257 is 0x101 and 513 is 0x201. Both have the low byte 1, so they lead to the unit of station
    // 1.
    EXPECT_EQ(registry.AddUnit(257), one);
    EXPECT_EQ(registry.UnitOfStation(513), one);
    EXPECT_EQ(registry.UnitOfStation(2), kNoUnit);
    EXPECT_NE(registry.AddUnit(2), one);
}

TEST(ModbusRegistry, CellsHoldAddressesOneToTenThousand) {
    CModbusRegistry registry;
    const UnitId unit = registry.AddUnit(1);
    EXPECT_TRUE(registry.SetTagHandle(unit, 3, 1, 42));
    EXPECT_TRUE(registry.SetTagHandle(unit, 3, 10000, 43));
    EXPECT_EQ(registry.GetTagHandle(unit, 3, 1), 42);
    EXPECT_EQ(registry.GetTagHandle(unit, 3, 10000), 43);
    EXPECT_EQ(registry.GetTagHandle(unit, 2, 1), kNoTag) << "areas are separate";
    // Addresses just outside 1 to 10000 must be refused, not wrapped or clamped onto a
    // neighbouring cell.
    for (int address : {0, -1, 10001, 65535}) {
        EXPECT_FALSE(registry.SetTagHandle(unit, 3, address, 44)) << address;
        EXPECT_EQ(registry.GetTagHandle(unit, 3, address), kNoTag) << address;
    }
    for (int area : {-1, 4}) EXPECT_FALSE(registry.SetTagHandle(unit, area, 1, 44)) << area;
    EXPECT_FALSE(registry.SetTagHandle(kNoUnit, 3, 1, 44));
    // Storing kNoTag is how a cell is released, and it counts as a successful write.
    EXPECT_TRUE(registry.SetTagHandle(unit, 3, 1, kNoTag));
    EXPECT_EQ(registry.GetTagHandle(unit, 3, 1), kNoTag);
}

TEST(ModbusRegistry, ARemovedUnitsHandleIsRefusedForGood) {
    CModbusRegistry registry;
    const UnitId old = registry.AddUnit(5);
    ASSERT_TRUE(registry.SetTagHandle(old, 0, 7, 99));
    EXPECT_TRUE(registry.RemoveUnit(old));
    EXPECT_FALSE(registry.RemoveUnit(old));
    EXPECT_FALSE(registry.SetTagHandle(old, 0, 7, 99));
    // The same station gets a new handle, so a holder of the old one cannot reach the new unit's
    // cells.
    const UnitId fresh = registry.AddUnit(5);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(registry.GetTagHandle(fresh, 0, 7), kNoTag) << "registrations go with the unit";
    EXPECT_EQ(registry.GetTagHandle(old, 0, 7), kNoTag);
}

TEST(ModbusRegistry, ADeletedTagsCellFindsNothing) {
    CModbusRegistry registry;
    testing::FakeTagOwner device(registry, "D.", 1);
    const UnitId unit = device.GetUnit();
    auto tag = std::make_unique<CTagItem>();
    tag->SetOwner(&device);
    ASSERT_TRUE(registry.SetTagHandle(unit, 3, 10, tag->Id()));
    tag->ModbusType = 3;
    tag->ModbusAddr = 20;  // moved without releasing 10
    EXPECT_EQ(registry.GetTag(unit, 3, 10), tag.get());
    // The id is copied first because the tag cannot be asked once it is destroyed. The cell at 10
    // still holds that id afterwards, but resolving it to a tag gives null.
    const TagId staleId = tag->Id();
    tag.reset();
    EXPECT_EQ(registry.GetTagHandle(unit, 3, 10), staleId);
    EXPECT_EQ(registry.GetTag(unit, 3, 10), nullptr);
    // A handle whose tag is gone does not count towards the highest address, so the result is 0
    // and not 10.
    EXPECT_EQ(registry.GetHighestAddress(unit, 3), 0);
}

TEST(ModbusRegistry, HighestAddressCountsTheTopTagsRegisters) {
    CModbusRegistry registry;
    testing::FakeTagOwner device(registry, "D.", 1);
    const UnitId unit = device.GetUnit();
    EXPECT_EQ(registry.GetHighestAddress(unit, 3), 0);
    CTagItem word;
    word.DataType = kTypeWord;
    CTagItem text;
    text.DataType = kTypeString;
    CTagItem number;
    number.DataType = kTypeDouble;
    registry.SetTagHandle(unit, 3, 50, word.Id());
    EXPECT_EQ(registry.GetHighestAddress(unit, 3), 50);
    registry.SetTagHandle(unit, 3, 40, text.Id());
    EXPECT_EQ(registry.GetHighestAddress(unit, 3), 50) << "the highest first register decides";
    registry.SetTagHandle(unit, 3, 9999, number.Id());
    // A Double takes four registers, so 9999 + 4 - 1 = 10002. The result may pass 10000 because
    // that limit applies to the first address only.
    EXPECT_EQ(registry.GetHighestAddress(unit, 3), 10002);
    registry.SetTagHandle(unit, 3, 9999, kNoTag);
    registry.SetTagHandle(unit, 3, 50, kNoTag);
    // With 9999 and 50 released, the String at 40 is on top: 40 + 128 - 1 = 167.
    EXPECT_EQ(registry.GetHighestAddress(unit, 3), 167) << "a String counts 128 registers";
    EXPECT_EQ(registry.GetHighestAddress(unit, 2), 0);
}

}  // namespace
}  // namespace velmora::tool
