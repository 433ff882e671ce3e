#include "command/register_write_command.h"

#include <algorithm>
#include <memory>

#include "command/command_queue.h"
#include "driver/driver_host.h"
#include "driver/driver_plugin.h"
#include "project/run_channel.h"
#include "project/run_device.h"
#include "project/run_driver.h"
#include "project/run_tag.h"

namespace velmora {
namespace {

constexpr int kLastAddress = 65535;
// Registers of a Double, the widest value a write builds: a tag that begins this
// many registers before the write may still end inside it.
constexpr int kWidestBuiltValue = 4;

// The tag's registers as the write leaves them, as a PLC merges a write into its
// memory: those written take the written values, the others keep what the tag
// holds: `current` when given (a device's value), else the unit's registers.
// Registers past 65535 read as 0.
std::vector<uint16_t> MergedRegisters(SlaveDeviceHandle unit, uint16_t area, int tagAddress, int count,
                                      int firstAddress, const std::vector<uint16_t>& written,
                                      const std::vector<uint16_t>* current) {
    std::vector<uint16_t> words(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int address = tagAddress + i;
        const int index = address - firstAddress;
        if (index >= 0 && index < static_cast<int>(written.size())) {
            words[static_cast<size_t>(i)] = written[static_cast<size_t>(index)];
        } else if (current) {
            const auto at = static_cast<size_t>(i);
            words[at] = at < current->size() ? (*current)[at] : 0;
        } else if (address <= kLastAddress) {
            words[static_cast<size_t>(i)] =
                static_cast<uint16_t>(GetModbusValue(unit, area, static_cast<uint16_t>(address)));
        }
    }
    return words;
}

// A device tag's registers keep what the master wrote, so that a write of the
// other half that follows builds on it.
void KeepRegisters(SlaveDeviceHandle unit, uint16_t area, int tagAddress, const std::vector<uint16_t>& words) {
    for (size_t i = 0; i < words.size(); ++i) {
        const int address = tagAddress + static_cast<int>(i);
        if (address > kLastAddress) break;
        SetModbusValue(unit, area, static_cast<uint16_t>(address), words[i]);
    }
}

uintptr_t ChannelHandleOf(CRunDevice& device) {
    return static_cast<CRunChannel*>(device.GetParent())->ChannelHandle();
}

// One batch write at a time: opened for a device, ended on the same plug-in
// with that device's channel before a batch for another device is opened.
class BatchWriter {
public:
    ~BatchWriter() { End(); }

    void Enter(CDriverPlugin& plugin, CRunTag& tag) {
        CRunDevice& device = tag.GetDevice();
        if (m_device == &device) return;
        End();
        m_plugin = &plugin;
        m_device = &device;
        m_batch = plugin.StartSetTag(device.DeviceHandle(), tag.DriverTagHandle());
    }

    void Add(const CRunTag& tag, const TagValue& value) {
        m_plugin->AddTagValue(m_batch, tag.DriverTagHandle(), &value);
    }

    void End() {
        if (!m_device) return;
        m_plugin->EndSetTag(ChannelHandleOf(*m_device), m_batch);
        m_plugin = nullptr;
        m_device = nullptr;
        m_batch = 0;
    }

private:
    CDriverPlugin* m_plugin = nullptr;
    CRunDevice* m_device = nullptr;
    uintptr_t m_batch = 0;
};

}  // namespace

CRegisterWriteCommand::CRegisterWriteCommand(SlaveDeviceHandle unit, uint16_t area, uint16_t start,
                                             std::vector<uint16_t> values)
    : m_unit(unit), m_area(area), m_start(start), m_values(std::move(values)) {}

std::optional<CommandTarget> CRegisterWriteCommand::Target() const {
    // Every coil write is kept: a master pulses a coil on and off.
    if (m_area == SLAVEKIT_AREA_COILS) return std::nullopt;
    return CommandTarget{CommandKind::RegisterWrite, m_unit, m_area, m_start, static_cast<uint32_t>(m_values.size())};
}

void CRegisterWriteCommand::Execute(CCommandQueue& queue) {
    if (m_area != SLAVEKIT_AREA_COILS && m_area != SLAVEKIT_AREA_HOLDING_REGISTERS) return;
    if (m_values.empty()) return;
    const int firstAddress = m_start + 1;
    const int lastAddress = std::min(firstAddress + static_cast<int>(m_values.size()) - 1, kLastAddress);
    BatchWriter batch;
    // Every tag with a register in the write, including one that begins before it.
    for (int address = std::max(1, firstAddress - (kWidestBuiltValue - 1)); address <= lastAddress; ++address) {
        auto* tag = reinterpret_cast<CRunTag*>(GetTagHandle(m_unit, m_area, static_cast<uint16_t>(address)));
        if (!tag) continue;
        const int count = tag->GetRegisterCount();
        if (address + count - 1 < firstAddress) continue;
        CRunDevice& device = tag->GetDevice();
        CRunDriver* driver = device.GetDriver();
        // A write to part of a device's tag completes the device's own value;
        // without a good plain value to complete, it is not sent.
        std::optional<std::vector<uint16_t>> current;
        if (driver && (address < firstAddress || address + count - 1 > lastAddress)) {
            current = tag->CurrentRegisters();
            if (!current) continue;
        }
        const std::vector<uint16_t> words =
            MergedRegisters(m_unit, m_area, address, count, firstAddress, m_values, current ? &*current : nullptr);

        OwnedTagValue value;
        const bool built = tag->ValueFromRegisters(address, words, value.Get());
        if (!driver) {
            if (built) tag->SetServerValue(value.Get());
            continue;
        }
        CDriverPlugin* plugin = PluginOf(*driver);
        if (!plugin) continue;
        if (built) KeepRegisters(m_unit, m_area, address, words);
        if (plugin->HasBatchWrites()) {
            batch.Enter(*plugin, *tag);
            if (built) batch.Add(*tag, value.Get());
            continue;
        }
        if (!built) continue;
        // A device with a write delay skips a write of the value it already has while others wait.
        const bool unchanged = TagValuesEqual(value.Get(), tag->Snapshot().value.Get());
        if (device.WriteDelay() != 0 && unchanged && queue.WaitingCount() > 1) continue;
        plugin->SetTagValue(tag->DriverTagHandle(), &value.Get());
    }
}

bool AddRegisterWrite(CCommandQueue& queue, SlaveDeviceHandle unit, int area, int start, const uint16_t* values,
                      int count) {
    if (count < 0 || (count > 0 && !values)) return false;
    std::vector<uint16_t> copied(values, values + count);
    return queue.Add(std::make_unique<CRegisterWriteCommand>(unit, static_cast<uint16_t>(area),
                                                             static_cast<uint16_t>(start), std::move(copied)));
}

}  // namespace velmora
