/*
 * Writes reuse the read-side routine ApplyDeviceByteOrder, handing it a copy of the device's order
 * in which dwordSwap and floatSwap are inverted.
 */
#include "binding/device_write_order.h"

namespace velmora {
namespace {

constexpr int kOrder2134 = 5;
constexpr int kOrder1243 = 6;

}  // namespace

int InverseByteOrder(int order) {
    if (order == kOrder2134) return kOrder1243;
    if (order == kOrder1243) return kOrder2134;
    return order;
}

void ApplyDeviceWriteOrder(TagValue& value, const DeviceByteOrder& order) {
    // wordSwap stays as copied; a dwordSwap of 5 goes out as 6.
    DeviceByteOrder inverse = order;
    inverse.dwordSwap = InverseByteOrder(order.dwordSwap);
    inverse.floatSwap = InverseByteOrder(order.floatSwap);
    ApplyDeviceByteOrder(value, inverse);
}

}  // namespace velmora
