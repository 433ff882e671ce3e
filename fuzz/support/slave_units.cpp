/*
 * Builds one shared pair of slave units and aborts the run when a read or write notification
 * arrives with arguments outside their allowed ranges.
 */
#include "support/slave_units.h"

#include <cstddef>
#include <mutex>

#include "support/fuzz_check.h"

namespace velmora::fuzz {
namespace {

constexpr uint16_t kSmallBlock = 17;

void OnRead(SlaveDeviceHandle device, int area, int start, int count) {
    FUZZ_CHECK(device != nullptr && slavekit::IsValidArea(area) && start >= 0 && count >= 0);
}

void OnWrite(SlaveDeviceHandle device, int area, int start, const uint16_t* values, int count) {
    FUZZ_CHECK(device != nullptr && slavekit::IsValidArea(area) && start >= 0 && count > 0);
    const auto& block = static_cast<slavekit::CSlaveDevice*>(device)->Block(area);
    // In a 17-cell block, start 10 with count 7 passes and count 8 aborts; the sign checks above
    // keep a negative value from wrapping in these casts.
    FUZZ_CHECK(static_cast<size_t>(start) + static_cast<size_t>(count) <= block.size());
    // Coils take 0 or 1, whatever bits or values the request carried.
    for (int i = 0; i < count; ++i) FUZZ_CHECK(area != SLAVEKIT_AREA_COILS || values[i] <= 1);
}

}  // namespace

SlaveUnits::SlaveUnits() {
    std::lock_guard lock(devices.Lock());
    devices.Add(1);
    slavekit::CSlaveDevice* small = devices.Add(2);
    for (int area = 0; area < slavekit::kAreaCount; ++area) small->DefineBlock(area, kSmallBlock);
    callbacks.read = OnRead;
    callbacks.write = OnWrite;
}

SlaveUnits& SharedSlaveUnits() {
    // Constructed on the first call only, so later inputs reuse the same devices and callbacks.
    static SlaveUnits units;
    return units;
}

}  // namespace velmora::fuzz
