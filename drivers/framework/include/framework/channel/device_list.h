#pragma once
// The devices of one channel in polling order. The channel owns them; the
// caller holds the channel's list lock around every call.
#include <deque>
#include <memory>

#include "framework/poll_device.h"

namespace velmora::drivers {

class CDeviceList {
public:
    CPollDevice* Add(std::unique_ptr<CPollDevice> device);
    // Moves the device at the head to the tail and gives it; null when empty.
    CPollDevice* NextInTurn();
    // The device with this handle, found by comparing pointers; null when absent.
    CPollDevice* Find(const void* device) const;
    // Deletes the device with its tags; false when it is not in the list.
    bool Remove(const CPollDevice* device);
    void Clear() { m_devices.clear(); }
    bool Empty() const { return m_devices.empty(); }

private:
    std::deque<std::unique_ptr<CPollDevice>> m_devices;
};

}  // namespace velmora::drivers
