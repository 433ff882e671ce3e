// The Modbus server side of a runtime tag: how many registers it spans, how its
// value is written into them, and how a value is built from written registers.
#include <bit>
#include <memory>
#include <mutex>
#include <vector>

#include "binding/device_write_order.h"
#include "binding/register_words.h"
#include "command/master_writes.h"
#include "common/data_type_names.h"
#include "common/tag_scaling.h"
#include "project/run_context.h"
#include "project/run_device.h"
#include "project/run_tag.h"
#include "project/value_convert.h"

namespace velmora {
namespace {

constexpr int kLastAddress = 65535;
// Widens a master's float away from zero before it is unscaled to an integer tag: 2.5 becomes
// 2.505, -2.5 becomes -2.505.
constexpr double kRoundingStep = 0.005;

// The registers holding a value, in address order; none for types without registers.
std::vector<uint16_t> ServerWords(const TagValue& value, const RunSettings& settings) {
    const bool little = settings.LittleEndian != 0;
    switch (value.type) {
    case kTypeBoolean:
        return {static_cast<uint16_t>(value.value.boolean != 0 ? 1 : 0)};
    case kTypeWord:
    case kTypeShort:
        return {value.value.word};
    case kTypeDWord:
    case kTypeLong: {
        const auto words = SplitDWord(value.value.dword, little);
        return {words.begin(), words.end()};
    }
    case kTypeFloat: {
        // With Float2Long the registers carry a 32-bit integer instead of the float's bits: 3.0
        // goes out as 3, not as 0x40400000. DWordAsNumber is the reading side of the same choice.
        const uint32_t bits = settings.Float2Long != 0
                                  ? static_cast<uint32_t>(DoubleToInteger<int32_t>(value.value.floatValue))
                                  : std::bit_cast<uint32_t>(value.value.floatValue);
        const auto words = SplitDWord(bits, little);
        return {words.begin(), words.end()};
    }
    case kTypeDouble: {
        const auto words = SplitQWord(value.value.raw, little);
        return {words.begin(), words.end()};
    }
    default:
        return {};
    }
}

// Written from the last register to the first; addresses past 65535 are left out.
void WriteServerWords(SlaveDeviceHandle unit, int area, int address, const std::vector<uint16_t>& words) {
    for (size_t i = words.size(); i-- > 0;) {
        const int at = address + static_cast<int>(i);
        // A two-register value at address 65535 keeps its first word; the second would land on
        // 65536, which the cast to uint16_t would turn into address 0.
        if (at > kLastAddress) continue;
        SetModbusValue(unit, static_cast<uint16_t>(area), static_cast<uint16_t>(at), words[i]);
    }
}

// 32 bits from two registers as a number: a signed integer with Float2Long, else a float.
double DWordAsNumber(uint32_t bits, bool float2Long) {
    // The cast to a signed type matters for negative numbers: 0xFFFFFFFF reads as -1, not as
    // 4294967295.
    if (float2Long) return static_cast<int32_t>(bits);
    return std::bit_cast<float>(bits);
}

uint32_t MergeBitField(uint32_t current, uint32_t field, uint32_t mask, int shift) {
    // The mask is in the position of the tag's value, not of the field, so field bits that fall
    // outside it after the shift are dropped. With current 0xABCD, field 0x5, mask 0x00F0 and
    // shift 4 the result is 0xAB5D.
    return (current & ~mask) | ((field << shift) & mask);
}

}  // namespace

int CRunTag::GetRegisterCount() const {
    // A scaled Word or Short takes two registers.
    if ((m_dataType == kTypeWord || m_dataType == kTypeShort) && Scaling()) return 2;
    return RegisterCountOf(m_dataType);
}

SlaveDeviceHandle CRunTag::ServerUnit() const {
    // A device tag's handle lies in its own device's unit; a memory tag is served
    // by the unit of its ModbusID.
    return IsMemoryTag() ? Context().FindServerUnit(m_modbusId) : GetDevice().Unit();
}

// Stores a good value, mirrors it into the registers and reports the change. A change of quality
// alone counts as a change through ChangedLocked, but neither rewrites the registers nor notifies.
// A tag without a unit is still stored and notified.
void CRunTag::SetServerValue(const TagValue& value) {
    const SlaveDeviceHandle unit = ServerUnit();
    {
        // The registers are written under the tag's lock, so that two writers
        // never leave a mix of their words behind.
        std::lock_guard lock(m_lock);
        const bool qualityChanged = m_quality != kQualityGood;
        m_quality = kQualityGood;
        const bool valueChanged = StoreLocked(value);
        if (qualityChanged || valueChanged) ChangedLocked();
        if (!valueChanged) return;
        if (unit) WriteServerRegistersLocked(unit);
    }
    // Called after the lock's scope has ended, so whatever the notification runs may take this
    // tag's lock.
    Context().NotifyTagChanged(ItemName());
}

// Unlike SetServerValue, this leaves the quality alone, sends no notification and writes the
// registers even when the value is equal. Without a unit the value is not stored at all.
void CRunTag::StoreMemoryValue(const TagValue& value) {
    if (m_dataType == kTypeString) return;
    const SlaveDeviceHandle unit = ServerUnit();
    if (!unit) return;
    std::lock_guard lock(m_lock);
    // The comparison needs the old value, so it comes before the copy.
    if (!TagValuesEqual(value, m_value.Get())) ChangedLocked();
    CopyTagValue(m_value.Get(), value);
    WriteServerRegistersLocked(unit);
}

// Puts the stored value into the registers again without changing the tag; the lock keeps the
// value from changing between reading it and writing its words.
void CRunTag::WriteServerRegisters() const {
    const SlaveDeviceHandle unit = ServerUnit();
    if (!unit) return;
    std::lock_guard lock(m_lock);
    WriteServerRegistersLocked(unit);
}

void CRunTag::WriteServerRegistersLocked(SlaveDeviceHandle unit) const {
    WriteServerWords(unit, m_modbusType, m_modbusAddr, ServerWords(m_value.Get(), Context().settings));
}

// Answers nothing for a scaled tag, a tag with a sub-address or a quality other than good.
// FollowMasterWrites takes that answer as the end of what it follows.
std::optional<std::vector<uint16_t>> CRunTag::CurrentRegisters() const {
    if (Scaling() || EnableSubAddr() != 0) return std::nullopt;
    std::lock_guard lock(m_lock);
    if (m_quality != kQualityGood) return std::nullopt;
    return ServerWords(m_value.Get(), Context().settings);
}

// Created on first use under the lock, so two threads asking at the same time get the same object.
CMasterWrites& CRunTag::MasterWrites() {
    std::lock_guard lock(m_lock);
    if (!m_masterWrites) m_masterWrites = std::make_unique<CMasterWrites>();
    return *m_masterWrites;
}

// Passes the registers as they stand now to the tag's master writes, or ends them when there are
// none to compare. A tag for which MasterWrites has made no object has nothing to follow.
void CRunTag::FollowMasterWrites() {
    CMasterWrites* writes = nullptr;
    {
        // Only the pointer is read under the lock; CurrentRegisters below takes the same lock
        // itself, so it must be free again by then.
        std::lock_guard lock(m_lock);
        writes = m_masterWrites.get();
    }
    if (!writes) return;
    if (const std::optional<std::vector<uint16_t>> registers = CurrentRegisters()) {
        writes->Shown(*registers);
    } else {
        writes->End();
    }
}

// Builds the tag's value from a block of written registers, where start is the address of
// values[0]. It only fills output and leaves the stored value alone. On false, output is already
// cleared and carries the tag's type, so the caller must not use it as a value.
bool CRunTag::ValueFromRegisters(int start, std::span<const uint16_t> values, TagValue& output) const {
    ClearTagValue(output);
    output.type = m_dataType;
    if (m_modbusAddr < 1 || m_modbusType < SLAVEKIT_AREA_COILS || m_modbusType > SLAVEKIT_AREA_HOLDING_REGISTERS) {
        return false;
    }
    // With start 10, a Float at address 12 has index 2 and needs registers 2 and 3, so the block
    // must hold at least four. A tag only partly covered by the block is refused. The wider type
    // keeps the subtraction from overflowing.
    const long long index = static_cast<long long>(m_modbusAddr) - start;
    const int count = GetRegisterCount();
    if (index < 0 || index + count > static_cast<long long>(values.size())) return false;
    const std::span<const uint16_t> words = values.subspan(static_cast<size_t>(index), static_cast<size_t>(count));

    const bool little = Context().settings.LittleEndian != 0;
    const bool float2Long = Context().settings.Float2Long != 0;
    const auto dword = [&] { return JoinDWord(words.first<2>(), little); };
    // Locks just for the copy of the stored bits, which a write to a bit field needs for the bits
    // outside its mask.
    const auto current = [this] {
        std::lock_guard lock(m_lock);
        return m_value.Get().value;
    };

    const CTagScaling* scaling = Scaling();
    const int enableSubAddr = EnableSubAddr();
    // A sub-address takes precedence over scaling, and a Boolean is not scaled.
    const bool scaled = scaling && enableSubAddr == 0 && m_dataType != kTypeBoolean;
    switch (m_dataType) {
    case kTypeBoolean:
        output.value.boolean = words[0] != 0 ? 1 : 0;
        break;
    case kTypeWord:
    case kTypeShort:
    case kTypeDWord:
    case kTypeLong:
        if (scaled) {
            // GetRegisterCount answers two for a scaled Word or Short, so dword() finds both words
            // here although the unscaled type has one.
            double number = DWordAsNumber(dword(), float2Long);
            // Only a float gets the step, as an integer from Float2Long has no fraction to lose.
            // Zero takes the negative branch and becomes -0.005.
            if (!float2Long) number += number > 0 ? kRoundingStep : -kRoundingStep;
            SetValueFromDouble(output, scaling->ToRaw(number));
        } else if (enableSubAddr != 0) {
            // The first register supplies the field; the remaining bits come from the stored value
            // at the tag's own width, 16 or 32 bits.
            const uint32_t bits = m_dataType == kTypeWord || m_dataType == kTypeShort ? current().word : current().dword;
            SetValueFromInteger(output, MergeBitField(bits, words[0], Mask(), Shift()));
        } else if (m_dataType == kTypeWord || m_dataType == kTypeShort) {
            output.value.word = words[0];
        } else {
            output.value.dword = dword();
        }
        break;
    case kTypeFloat:
        if (scaled) {
            output.value.floatValue = DoubleToFloat(scaling->ToRaw(DWordAsNumber(dword(), float2Long)));
        } else if (float2Long) {
            // Joined bits of 0xFFFFFFFE become -2.0.
            output.value.floatValue = static_cast<float>(static_cast<int32_t>(dword()));
        } else {
            // The bits go in through the dword member, which shares its storage with floatValue,
            // so no numeric conversion takes place.
            output.value.dword = dword();
        }
        break;
    case kTypeDouble: {
        // Float2Long has no part here: four registers are taken as the bits of a double.
        const double number = std::bit_cast<double>(JoinQWord(words.first<4>(), little));
        output.value.doubleValue = scaled ? scaling->ToRaw(number) : number;
        break;
    }
    default:
        // Strings, and types that have no register form, are not built.
        return false;
    }
    // Comes last because unscaling and bit merging work on the plain number; swapped bytes would
    // make both wrong.
    ApplyDeviceWriteOrder(output, GetDevice().ByteOrder());
    return true;
}

}  // namespace velmora
