/*
 * Counts how many devices use each slavekit unit and remembers how many cells each area's block
 * was given. A device acquires its unit, defines blocks in it and releases it once; a second
 * release would take away another device's share. One lock covers the table and the slavekit calls
 * made here, so sizing and removal cannot interleave.
 */
#include "binding/server_units.h"

#include <array>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace velmora {
namespace {

constexpr int kAreas = 4;

struct SharedUnit {
    int devices = 0;
    std::array<std::optional<uint16_t>, kAreas> blockCells;
};

struct Cell {
    uint16_t value = 0;
    SlaveTagHandle handle = 0;
};

// Units are process-wide in slavekit, and so is their sharing.
std::mutex g_lock;
std::unordered_map<SlaveDeviceHandle, SharedUnit> g_units;

// Replaces the block by a longer one that keeps the first `kept` cells.
void EnlargeBlock(SlaveDeviceHandle unit, uint16_t area, uint16_t kept, uint16_t cells) {
    std::vector<Cell> saved(kept);
    for (uint16_t i = 0; i < kept; ++i) {
        const auto address = static_cast<uint16_t>(i + 1);
        // Cell addresses start at 1, so index 0 holds address 1. Values and handles are saved
        // before the block is defined anew.
        saved[i] = {static_cast<uint16_t>(GetModbusValue(unit, area, address)), GetTagHandle(unit, area, address)};
    }
    DefineDataBlock(unit, area, cells);
    for (uint16_t i = 0; i < kept; ++i) {
        const auto address = static_cast<uint16_t>(i + 1);
        SetModbusValue(unit, area, address, saved[i].value);
        SetTagHandle(unit, area, address, saved[i].handle);
    }
}

}  // namespace

SlaveDeviceHandle AcquireServerUnit(uint8_t unitId) {
    std::lock_guard lock(g_lock);
    const SlaveDeviceHandle unit = AddModbusDevice(unitId);
    // A null unit is returned to the caller without being counted.
    if (unit) ++g_units[unit].devices;
    return unit;
}

void DefineServerBlock(SlaveDeviceHandle unit, uint16_t area, uint16_t cells) {
    std::lock_guard lock(g_lock);
    const auto found = g_units.find(unit);
    if (found == g_units.end() || area >= kAreas) return;
    // Blocks asked for with 100, 50 and 200 cells end at 200: the second request changes nothing,
    // the third keeps the first 100 cells.
    std::optional<uint16_t>& defined = found->second.blockCells[area];
    if (!defined) {
        DefineDataBlock(unit, area, cells);
    } else if (cells > *defined) {
        EnlargeBlock(unit, area, *defined, cells);
    } else {
        return;
    }
    defined = cells;
}

void ReleaseServerUnit(SlaveDeviceHandle unit) {
    std::lock_guard lock(g_lock);
    const auto found = g_units.find(unit);
    // An unknown unit is ignored, and the count drops only for a known one.
    if (found == g_units.end() || --found->second.devices > 0) return;
    g_units.erase(found);
    RemoveModbusDevice(unit);
}

}  // namespace velmora
