#pragma once
// A Modbus master's write of coils or holding registers (kind 1): each written
// register that carries a tag handle is sent to the tag's device through its
// driver, or, for a memory tag, set and written back to the registers.
#include <cstdint>
#include <vector>

#include "command/queued_command.h"
#include "slavekit/slavekit.h"

namespace velmora {

class CRegisterWriteCommand final : public CQueuedCommand {
public:
    // start: the first written address counted from 0; values in address order.
    CRegisterWriteCommand(SlaveDeviceHandle unit, uint16_t area, uint16_t start, std::vector<uint16_t> values);

    void Execute(CCommandQueue& queue) override;
    CommandKind Kind() const override { return CommandKind::RegisterWrite; }
    // The written registers: unit, area, start and count.
    std::optional<CommandTarget> Target() const override;
    // It points at a unit, and through it at tags and drivers.
    bool HoldsRuntimeObjects() const override { return true; }

private:
    SlaveDeviceHandle m_unit;
    uint16_t m_area;
    uint16_t m_start;
    std::vector<uint16_t> m_values;
};

// Queues a master's write (start counted from 0); false when it replaced a
// waiting write of the same registers, or when the values are missing.
bool AddRegisterWrite(CCommandQueue& queue, SlaveDeviceHandle unit, int area, int start, const uint16_t* values,
                      int count);

}  // namespace velmora
