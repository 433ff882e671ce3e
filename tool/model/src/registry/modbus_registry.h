#pragma once
// The Modbus server addresses in use, per server station: one unit per station
// number (its low 8 bits), four areas of kAreaSize addresses each. A cell holds
// the identifier of the tag registered at its first register, never a pointer.
// Used on the user-interface thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "registry/tag_directory.h"

namespace velmora::tool {

// A unit's handle; a removed unit's handle is refused from then on, even when
// its station is added again.
using UnitId = int;
inline constexpr UnitId kNoUnit = 0;

class CModbusRegistry {
public:
    static constexpr int kAreaSize = 10000;
    static constexpr int kAreaCount = 4;
    static constexpr int kHighestAddress = 65535;

    CModbusRegistry();
    ~CModbusRegistry();
    CModbusRegistry(const CModbusRegistry&) = delete;
    CModbusRegistry& operator=(const CModbusRegistry&) = delete;

    // The unit of the station's low 8 bits; made on first use.
    UnitId AddUnit(int station);
    // The station's unit when there is one, else kNoUnit.
    UnitId UnitOfStation(int station) const;
    // False for an unknown unit.
    bool RemoveUnit(UnitId unit);

    // False for an unknown unit, an area outside 0-3 or an address outside
    // 1 to kAreaSize. kNoTag clears the cell.
    bool SetTagHandle(UnitId unit, int area, int address, TagId tag);
    // kNoTag when none is set and in the same failure cases.
    TagId GetTagHandle(UnitId unit, int area, int address) const;
    // The live tag registered there, or null.
    CTagItem* GetTag(UnitId unit, int area, int address) const;

    // The highest register in use in the area: the address of the highest
    // registered tag plus its register count minus 1; 0 when none.
    int GetHighestAddress(UnitId unit, int area) const;

private:
    struct Unit;
    Unit* FindUnit(UnitId unit) const;
    TagId* Cell(UnitId unit, int area, int address) const;

    std::vector<std::unique_ptr<Unit>> m_units;
    UnitId m_nextUnit = 1;
};

}  // namespace velmora::tool
