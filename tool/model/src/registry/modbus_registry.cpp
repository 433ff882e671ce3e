/*
 * Keeps a table of tag identifiers for each server station, indexed by area and address. Reads and
 * writes of single addresses go through Cell, which checks the ranges and finds the unit, so a bad
 * address or removed unit yields null instead of a stray access. GetTag turns the stored
 * identifier into a tag through the tag directory.
 */
#include "registry/modbus_registry.h"

#include <algorithm>

#include "tag/tag_item.h"

namespace velmora::tool {

struct CModbusRegistry::Unit {
    UnitId id = kNoUnit;
    uint8_t station = 0;
    std::array<std::vector<TagId>, kAreaCount> areas;
};

CModbusRegistry::CModbusRegistry() = default;
CModbusRegistry::~CModbusRegistry() = default;

// Stations are compared by their low byte, so 257 finds the unit of station 1.
UnitId CModbusRegistry::UnitOfStation(int station) const {
    const auto low = static_cast<uint8_t>(station & 0xFF);
    for (const auto& unit : m_units) {
        if (unit->station == low) return unit->id;
    }
    return kNoUnit;
}

UnitId CModbusRegistry::AddUnit(int station) {
    if (const UnitId existing = UnitOfStation(station); existing != kNoUnit) return existing;
    const auto low = static_cast<uint8_t>(station & 0xFF);
    auto unit = std::make_unique<Unit>();
    // The counter moves on and does not go back on removal, so an old handle cannot match a newer
    // unit.
    unit->id = m_nextUnit++;
    unit->station = low;
    // Each area gets its full size here because Cell indexes it without looking at the vector's
    // length.
    for (auto& area : unit->areas) area.assign(kAreaSize, kNoTag);
    m_units.push_back(std::move(unit));
    return m_units.back()->id;
}

bool CModbusRegistry::RemoveUnit(UnitId unit) {
    const auto found = std::ranges::find_if(m_units, [&](const auto& u) { return u->id == unit; });
    if (unit == kNoUnit || found == m_units.end()) return false;
    m_units.erase(found);
    return true;
}

CModbusRegistry::Unit* CModbusRegistry::FindUnit(UnitId unit) const {
    for (const auto& u : m_units) {
        if (u->id == unit) return u.get();
    }
    return nullptr;
}

// Addresses count from 1 and cells from 0: address 10000 is cell 9999. The pointer is valid until
// its unit is removed.
TagId* CModbusRegistry::Cell(UnitId unit, int area, int address) const {
    if (area < 0 || area >= kAreaCount || address < 1 || address > kAreaSize) return nullptr;
    Unit* found = FindUnit(unit);
    return found ? &found->areas[area][address - 1] : nullptr;
}

bool CModbusRegistry::SetTagHandle(UnitId unit, int area, int address, TagId tag) {
    TagId* cell = Cell(unit, area, address);
    if (!cell) return false;
    *cell = tag;
    return true;
}

TagId CModbusRegistry::GetTagHandle(UnitId unit, int area, int address) const {
    const TagId* cell = Cell(unit, area, address);
    return cell ? *cell : kNoTag;
}

CTagItem* CModbusRegistry::GetTag(UnitId unit, int area, int address) const {
    return FindTag(GetTagHandle(unit, area, address));
}

int CModbusRegistry::GetHighestAddress(UnitId unit, int area) const {
    // Scans down from 10000, the smaller limit. A two-register tag at 120 as the highest gives
    // 121.
    for (int address = std::min(kHighestAddress, kAreaSize); address >= 1; --address) {
        if (const CTagItem* tag = GetTag(unit, area, address)) return address + tag->GetRegisterCount() - 1;
    }
    return 0;
}

}  // namespace velmora::tool
