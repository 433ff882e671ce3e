// The document's lookups.
#include "common/ascii_case.h"
#include "document/doc.h"
#include "tag/tag_item.h"
#include "text/split_string.h"

namespace velmora::tool {
namespace {

// Finds drivers, channels, devices and tags by walking the model, and returns null or false when
// nothing matches. FindItemByFullName splits a dotted name and lets the number of parts decide
// where to look; FindDevicePath resolves driver, channel and device from part `first` on, so a
// leading "$" can be skipped. No lookup here takes the model lock: the monitor thread must hold it
// until it is done with the result.
CDeviceNode* FindDevicePath(const CProjectModel& model, const SplitString& parts, std::size_t first) {
    CDriverNode* driver = model.Drivers().FindExact(parts.GetPart(first));
    CChannelNode* channel = driver ? driver->Channels().FindExact(parts.GetPart(first + 1)) : nullptr;
    return channel ? channel->Devices().FindExact(parts.GetPart(first + 2)) : nullptr;
}

}  // namespace

CDriverNode* CDoc::FindDriver(std::string_view name) const { return m_model.Drivers().FindExact(name); }

bool CDoc::HasDriverWithPlugin(std::string_view pluginName) const {
    for (const CDriverNode* driver : m_model.Drivers()) {
        if (EqualsIgnoreCase(driver->PluginName, pluginName)) return true;
    }
    return false;
}

CSerialPortChannel* CDoc::FindSerialChannelByPort(int port) const {
    for (const CDriverNode* driver : m_model.Drivers()) {
        if (driver->PluginType != kPluginSerial) continue;
        for (CChannelNode* channel : driver->Channels()) {
            auto* serial = dynamic_cast<CSerialPortChannel*>(channel);
            if (serial && serial->Port == port) return serial;
        }
    }
    return nullptr;
}

CDeviceNode* CDoc::FindDeviceByModbusId(int modbusId) const {
    CDeviceNode* found = nullptr;
    m_model.ForEachDevice([&](CDeviceNode& device) {
        // The walk cannot be stopped, so the check on `found` keeps the first match. Only the low
        // byte of the number counts: 257 finds device 1.
        if (!found && device.DeviceID == (modbusId & 0xFF)) found = &device;
    });
    return found;
}

CTagItem* CDoc::FindItemByFullName(std::string_view name) const {
    const SplitString parts(name, ".");
    switch (parts.GetCount()) {
    case 1:
        return m_model.Variables().FindTagByName(parts.GetPart(0));
    case 2:
        // The first part is ignored, so "A.Level" and "B.Level" find the same variable.
        return m_model.Variables().FindTagByName(parts.GetPart(1));
    case 4: {
        const CDeviceNode* device = FindDevicePath(m_model, parts, 0);
        return device ? device->FindTagByName(parts.GetPart(3)) : nullptr;
    }
    case 5: {
        // In "$.Drv.Ch.Dev.X" the path starts at part 1, and the last part is not compared.
        if (parts.GetPart(0) == "$") {
            const CDeviceNode* device = FindDevicePath(m_model, parts, 1);
            return device ? device->GetStatusTag() : nullptr;
        }
        const CDeviceNode* device = FindDevicePath(m_model, parts, 0);
        const CGroupNode* group = device ? device->Groups().FindExact(parts.GetPart(3)) : nullptr;
        return group ? group->FindTagByName(parts.GetPart(4)) : nullptr;
    }
    default:
        return nullptr;
    }
}

}  // namespace velmora::tool
