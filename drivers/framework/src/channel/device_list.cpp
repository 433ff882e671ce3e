/*
 * Owns a channel's devices in a queue that doubles as the polling order. Handles are matched by
 * address only, so a stale one is simply not found.
 */
#include "framework/channel/device_list.h"

#include <algorithm>

namespace velmora::drivers {

CPollDevice* CDeviceList::Add(std::unique_ptr<CPollDevice> device) {
    m_devices.push_back(std::move(device));
    return m_devices.back().get();
}

// Moves the front device to the back and returns it: A, B, C becomes B, C, A and gives A. Only the
// owning pointer moves, so device handles stay valid.
CPollDevice* CDeviceList::NextInTurn() {
    if (m_devices.empty()) return nullptr;
    m_devices.push_back(std::move(m_devices.front()));
    m_devices.pop_front();
    return m_devices.back().get();
}

CPollDevice* CDeviceList::Find(const void* device) const {
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                    [device](const auto& item) { return item.get() == device; });
    return found == m_devices.end() ? nullptr : found->get();
}

bool CDeviceList::Remove(const CPollDevice* device) {
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                    [device](const auto& item) { return item.get() == device; });
    if (found == m_devices.end()) return false;
    m_devices.erase(found);
    return true;
}

}  // namespace velmora::drivers
