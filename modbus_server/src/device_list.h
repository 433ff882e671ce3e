#pragma once
// The unit devices of the library in creation order, guarded by the library lock.
#include <array>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "slave_device.h"

namespace slavekit {

class CSlaveDeviceList {
public:
    // The library lock: held alone by every export that touches devices or cells,
    // and shared by a server from its device lookup until the request's data is
    // taken, so that servers on several connections never wait for each other.
    // Nothing that holds it calls out of the library, so it need not be recursive.
    std::shared_mutex& Lock() { return m_lock; }

    // Callers hold the lock for all of these.
    CSlaveDevice* Add(uint8_t unitId);
    bool Remove(const void* handle);
    // The device of a handle on the list; null for anything else.
    CSlaveDevice* Known(const void* handle);
    CSlaveDevice* FindByUnit(uint8_t unitId) { return m_byUnit[unitId]; }
    void ResetAll();
    void Clear();

private:
    std::shared_mutex m_lock;
    std::vector<std::unique_ptr<CSlaveDevice>> m_devices;
    std::array<CSlaveDevice*, 256> m_byUnit{};
};

}  // namespace slavekit
