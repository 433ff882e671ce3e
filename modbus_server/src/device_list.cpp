/*
 * Owns the devices in a vector and mirrors them in a table indexed by unit, so that a unit is
 * found without a search; adding, removing and clearing must change both.
 */
#include "device_list.h"

#include <algorithm>

namespace slavekit {

CSlaveDevice* CSlaveDeviceList::Add(uint8_t unitId) {
    // A unit has at most one device: adding it again returns the first.
    if (CSlaveDevice* existing = m_byUnit[unitId]) return existing;
    m_devices.push_back(std::make_unique<CSlaveDevice>(unitId));
    m_byUnit[unitId] = m_devices.back().get();
    return m_byUnit[unitId];
}

bool CSlaveDeviceList::Remove(const void* handle) {
    auto it = std::find_if(m_devices.begin(), m_devices.end(),
                           [handle](const auto& device) { return device.get() == handle; });
    if (it == m_devices.end()) return false;
    // The slot is cleared before the erase, which destroys the device that UnitId() is read from.
    m_byUnit[(*it)->UnitId()] = nullptr;
    m_devices.erase(it);
    return true;
}

CSlaveDevice* CSlaveDeviceList::Known(const void* handle) {
    if (!handle) return nullptr;
    for (const auto& device : m_devices) {
        if (device.get() == handle) return device.get();
    }
    return nullptr;
}

void CSlaveDeviceList::ResetAll() {
    for (const auto& device : m_devices) device->Reset();
}

void CSlaveDeviceList::Clear() {
    m_byUnit.fill(nullptr);
    m_devices.clear();
}

}  // namespace slavekit
