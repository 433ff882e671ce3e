/*
 * Holds a unit's four blocks of cells and finds a cell by its one-based address.
 */
#include "slave_device.h"

namespace slavekit {

CSlaveDevice::CSlaveDevice(uint8_t unitId) : m_unitId(unitId) {
    for (CDataBlock& block : m_blocks) block.resize(kDefaultBlockSize);
}

void CSlaveDevice::DefineBlock(int area, uint16_t count) {
    // Allocated before the swap, so a failed allocation leaves the old block in place.
    CDataBlock fresh(count);
    m_blocks[area].swap(fresh);
}

CDataCell* CSlaveDevice::Cell(int area, uint16_t address) {
    if (!IsValidArea(area) || address == 0) return nullptr;
    CDataBlock& block = m_blocks[area];
    if (address > block.size()) return nullptr;
    // Address 1 is index 0.
    return &block[address - 1];
}

void CSlaveDevice::Reset() {
    for (CDataBlock& block : m_blocks) {
        for (CDataCell& cell : block) cell = CDataCell{};
    }
}

}  // namespace slavekit
