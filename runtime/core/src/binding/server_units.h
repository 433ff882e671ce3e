#pragma once
// The slavekit units of the runtime's devices. Devices with the same DeviceID
// share one unit: each of its blocks is as large as the largest any of them
// asks for, the cells of one device stay when another defines its blocks, and
// the unit is given back when the last of them goes.
#include <cstdint>

#include "slavekit/slavekit.h"

namespace velmora {

// The unit of that identifier, with one more device using it.
SlaveDeviceHandle AcquireServerUnit(uint8_t unitId);
// Makes the unit's block of the area at least `cells` long. The first device
// of a unit sizes the block; later ones only enlarge it, keeping the values
// and tag handles of the cells already there.
void DefineServerBlock(SlaveDeviceHandle unit, uint16_t area, uint16_t cells);
// One device fewer; the last one removes the unit from slavekit.
void ReleaseServerUnit(SlaveDeviceHandle unit);

}  // namespace velmora
