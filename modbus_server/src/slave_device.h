#pragma once
// Unit devices: one per Modbus unit identifier, four areas of cells.
#include <array>
#include <cstdint>
#include <vector>

namespace slavekit {

constexpr int kAreaCount = 4;
constexpr uint16_t kDefaultBlockSize = 10000;

struct CDataCell {
    uint16_t value = 0;
    uintptr_t handle = 0;
};

using CDataBlock = std::vector<CDataCell>;

class CSlaveDevice {
public:
    explicit CSlaveDevice(uint8_t unitId);

    uint8_t UnitId() const { return m_unitId; }
    CDataBlock& Block(int area) { return m_blocks[area]; }
    const CDataBlock& Block(int area) const { return m_blocks[area]; }

    // Replaces the block by count new cells; old values and handles are lost.
    void DefineBlock(int area, uint16_t count);
    // The cell at export address (from 1); null for 0 or beyond the block.
    CDataCell* Cell(int area, uint16_t address);
    void Reset();

private:
    uint8_t m_unitId;
    std::array<CDataBlock, kAreaCount> m_blocks;
};

inline bool IsValidArea(int area) { return area >= 0 && area < kAreaCount; }

}  // namespace slavekit
