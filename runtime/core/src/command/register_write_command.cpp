#include "command/register_write_command.h"

#include <algorithm>
#include <memory>

#include "command/command_queue.h"
#include "command/master_writes.h"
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

// The words the write puts into the tag's registers, none for those it does not cover.
WrittenWords WrittenRegisters(int tagAddress, int count, int firstAddress, const std::vector<uint16_t>& values) {
    WrittenWords words(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int index = tagAddress + i - firstAddress;
        if (index >= 0 && index < static_cast<int>(values.size())) {
            words[static_cast<size_t>(i)] = values[static_cast<size_t>(index)];
        }
    }
    return words;
}

bool CoversAll(const WrittenWords& words) {
    return std::all_of(words.begin(), words.end(), [](const std::optional<uint16_t>& word) { return word.has_value(); });
}

// A memory tag's registers as the write leaves them: those it does not cover
// keep what the unit holds; registers past 65535 read as 0.
std::vector<uint16_t> WithUnitRegisters(SlaveDeviceHandle unit, uint16_t area, int tagAddress,
                                        const WrittenWords& written) {
    std::vector<uint16_t> words(written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        const int address = tagAddress + static_cast<int>(i);
        if (written[i]) {
            words[i] = *written[i];
        } else if (address <= kLastAddress) {
            words[i] = static_cast<uint16_t>(GetModbusValue(unit, area, static_cast<uint16_t>(address)));
        }
    }
    return words;
}

// A device tag's registers keep what the master wrote, as its device's memory
// will once it took the write.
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
        const WrittenWords written = WrittenRegisters(address, count, firstAddress, m_values);
        OwnedTagValue value;
        if (!driver) {
            const std::vector<uint16_t> words = WithUnitRegisters(m_unit, m_area, address, written);
            if (tag->ValueFromRegisters(address, words, value.Get())) tag->SetServerValue(value.Get());
            continue;
        }
        // A write to part of a device's tag completes the device's own good
        // plain value, or the value sent last while the device has not changed
        // by itself since; without a good value it is not sent.
        const std::optional<std::vector<uint16_t>> current = tag->CurrentRegisters();
        if (!current && !CoversAll(written)) continue;
        const std::vector<uint16_t>* deviceRegisters = current ? &*current : nullptr;
        const std::vector<uint16_t> words = tag->MasterWrites().Complete(written, deviceRegisters);
        const bool built = tag->ValueFromRegisters(address, words, value.Get());
        CDriverPlugin* plugin = PluginOf(*driver);
        if (!plugin) continue;
        if (built) {
            KeepRegisters(m_unit, m_area, address, words);
            tag->MasterWrites().Sent(words, deviceRegisters);
        }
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
