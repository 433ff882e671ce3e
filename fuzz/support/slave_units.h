#pragma once
// The units the slavekit targets answer for: unit 1 with the default blocks and
// unit 2 with blocks of a few cells, so that requests reach the block ends.
// The notification callbacks read every value they are handed.
#include "device_list.h"
#include "host_callbacks.h"
#include "modbus_request.h"

namespace velmora::fuzz {

struct SlaveUnits {
    SlaveUnits();

    slavekit::CSlaveDeviceList devices;
    slavekit::CHostCallbacks callbacks;
    slavekit::CRequestHandler handler{devices, callbacks};
};

// Made once per process: the handler keeps no state between requests.
SlaveUnits& SharedSlaveUnits();

}  // namespace velmora::fuzz
