// The document's port check and the releasing and linking of all addresses.
#include <algorithm>
#include <climits>
#include <string>

#include "document/doc.h"
#include "framework/address_text.h"
#include "log/event_log.h"
#include "log/system_beep.h"
#include "tag/tag_item.h"
#include "text/split_string.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

// Checks the serial ports, and releases or assigns the Modbus addresses of all tags.
// ClearTagHandles releases the addresses of device tags, status tags and variables.
// LinkModbusRegisters enters device tags first, at the addresses their texts give, then the
// variables in four passes, then the status tags; that order decides who reaches an address first.
// Both hold the model lock throughout, so the monitor thread, which resolves names under it, does
// not meet a half-finished state.
constexpr int kHighestComIndex = 3;  // COM4

// The server area a register kind of the plug-ins reads: the four Modbus
// areas themselves, holding registers written by function 16 (4) or as a coil
// (5), coils written by function 15 (6). -1 for a kind of no known area.
int ServerAreaOfRegisterKind(int registerId) {
    switch (registerId) {
    case 0: case 1: case 2: case 3: return registerId;
    case 4: case 5: return kModbusHoldingRegisters;
    case 6: return kModbusCoils;
    default: return -1;
    }
}

// The register address of an address text: its part before a "." (none when
// it has more than one), counted from 1 as the drivers read it.
int AddressNumber(const std::string& address) {
    const SplitString parts(address, ".");
    const std::string text = parts.GetCount() <= 2 ? parts.GetPart(0) : std::string();
    const int64_t number = drivers::CAddressText(text).ToNumber();
    // The clamp keeps the narrowing to int from wrapping: 3000000000 becomes 2147483647.
    return static_cast<int>(std::clamp<int64_t>(number, INT_MIN, INT_MAX));
}

// Visits the device's own tags, then those of its groups. The status tag is not handed out here,
// so both callers treat it in a separate loop.
void ForEachDeviceTag(const CDeviceNode& device, auto&& fn) {
    for (CTagItem* tag : device.Tags()) fn(*tag);
    for (const CGroupNode* group : device.Groups())
        for (CTagItem* tag : group->Tags()) fn(*tag);
}

// Double belongs neither here nor to the one-register types; LinkModbusRegisters gives it a pass
// of its own.
bool IsTwoRegisterType(int dataType) {
    return dataType == kTypeDWord || dataType == kTypeLong || dataType == kTypeFloat;
}

bool IsOneRegisterType(int dataType) {
    return dataType == kTypeBoolean || dataType == kTypeWord || dataType == kTypeShort;
}

bool IsRegisterArea(int modbusType) {
    return modbusType == kModbusInputRegisters || modbusType == kModbusHoldingRegisters;
}

}  // namespace

bool CDoc::CheckComPorts() const {
    bool passed = true;
    for (const CDriverNode* driver : m_model.Drivers()) {
        if (driver->PluginType != kPluginSerial) continue;
        for (CChannelNode* channel : driver->Channels()) {
            const auto* serial = dynamic_cast<const CSerialPortChannel*>(channel);
            // Ports are stored counting from 0, so 3 is COM4 and passes, while 4 is COM5 and
            // fails.
            if (!serial || serial->Port <= kHighestComIndex) continue;
            LogEventFormat(kEventError, kStrChannelPortAboveCom4, {driver->Name, channel->Name});
            // The loop goes on after a failure, so each offending port gets its own log entry, and
            // there is a single beep at the end.
            passed = false;
        }
    }
    for (const CRtuServerSettings& server : m_model.Servers.Rtu) {
        // A disabled server passes whatever port it names.
        if (!server.EnablePort || server.ComPort <= kHighestComIndex) continue;
        LogEventId(kEventError, kStrServerPortAboveCom4);
        passed = false;
    }
    if (!passed) SystemBeep();
    return passed;
}

void CDoc::ClearTagHandles() {
    auto lock = LockModel();
    m_model.ForEachDevice([](const CDeviceNode& device) {
        ForEachDeviceTag(device, [](CTagItem& tag) { tag.ReleaseModbusAddress(); });
    });
    m_model.ForEachDevice([](const CDeviceNode& device) {
        if (CTagItem* status = device.GetStatusTag()) status->ReleaseModbusAddress();
    });
    // Each variable in the unit of its own station, where it was claimed.
    for (CTagItem* variable : m_model.Variables().Tags()) variable->ReleaseModbusAddress();
}

void CDoc::LinkModbusRegisters() {
    auto lock = LockModel();
    CModbusRegistry& registry = m_model.Registry();
    m_model.ForEachDevice([&registry](const CDeviceNode& device) {
        ForEachDeviceTag(device, [&](CTagItem& tag) {
            const int area = ServerAreaOfRegisterKind(tag.RegisterID);
            // A kind without a known area leaves the tag's type as it was: kind 5 sets holding
            // registers, kind 9 gives -1 and changes nothing.
            if (area >= 0) tag.ModbusType = area;
            tag.ModbusAddr = AddressNumber(tag.Address);
            // Uses the unit of the device the tag belongs to, and the type and address set just
            // above, so those two must come first.
            registry.SetTagHandle(device.GetUnit(), tag.ModbusType, tag.ModbusAddr, tag.Id());
        });
    });

    // Registers the variables that `selects` accepts, as a range or as a single address. The old
    // address is saved first because the field is set to 1 before the call: a variable at 120
    // holds 1 when RegisterModbusRange(120) runs.
    const auto place = [this](auto&& selects, bool range) {
        for (CTagItem* variable : m_model.Variables().Tags()) {
            if (!selects(*variable)) continue;
            const int before = variable->ModbusAddr;
            variable->ModbusAddr = 1;
            if (range) {
                variable->RegisterModbusRange(before);
            } else {
                variable->RegisterModbusAddress(before);
            }
        }
    };
    // The passes run from values that need a range to single registers, so a one-register variable
    // cannot claim an address ahead of a range. No variable fits two passes, and one in a register
    // area with a type outside these lists is left alone.
    place([](const CTagItem& v) { return IsRegisterArea(v.ModbusType) && IsTwoRegisterType(v.DataType); }, true);
    place([](const CTagItem& v) { return IsRegisterArea(v.ModbusType) && v.DataType == kTypeDouble; }, true);
    place([](const CTagItem& v) { return IsRegisterArea(v.ModbusType) && IsOneRegisterType(v.DataType); }, false);
    // In the two bit areas the data type does not matter.
    place([](const CTagItem& v) { return v.ModbusType == kModbusCoils || v.ModbusType == kModbusInputs; }, false);

    m_model.ForEachDevice([](const CDeviceNode& device) {
        CTagItem* status = device.GetStatusTag();
        if (!status) return;
        // Set before registering, so that the tag already carries its device's current station
        // number when it claims an address.
        status->ModbusID = device.DeviceID;
        const int before = status->ModbusAddr;
        status->ModbusAddr = 1;
        status->RegisterModbusAddress(before);
    });
}

}  // namespace velmora::tool
