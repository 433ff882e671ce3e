#pragma once
// The register check run before every save: the register blocks of each
// device's unit are sized from the highest address in use, and every tag is
// checked for duplicate and overlapping addresses.
#include <array>
#include <vector>

#include "registry/modbus_registry.h"

namespace velmora::tool {

class CTagItem;

class CRegisterCheck {
public:
    // Block sizes by area: BO, BI, AI, AO.
    using BlockSizes = std::array<int, CModbusRegistry::kAreaCount>;
    static constexpr int kBlockMargin = 10;

    explicit CRegisterCheck(const CModbusRegistry& registry) : m_registry(registry) {}

    // One device: logs the register number of each area in use and checks the
    // tags (the device's own, then its groups'), in the given order.
    BlockSizes CheckDevice(UnitId unit, int deviceId, const std::vector<CTagItem*>& tags);

    // True when every check passed (logged); false, with the system beep, otherwise.
    bool Finish() const;
    // True when a checked tag is saved to history.
    bool HistoryFlag() const { return m_history; }

private:
    const CModbusRegistry& m_registry;
    bool m_passed = true;
    bool m_history = false;
};

}  // namespace velmora::tool
