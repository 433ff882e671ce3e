#pragma once
// The device byte orders applied to values read from a device.
#include <cstdint>
#include <string_view>

#include "project/tag_value.h"

namespace velmora {

// Label of a DWordSwap/FloatSwap order 0-7 ("4321" ... "1234"): from the most
// significant byte of the result down, which byte of the delivered value goes
// there, 1 being its least significant byte. Empty for any other order.
std::string_view ByteOrderLabel(int order);

// Reorders a 32-bit value by a DWordSwap/FloatSwap order; other orders leave it.
uint32_t ReorderDWord(uint32_t delivered, int order);
// Reorders a Double by FloatSwap: 3 and 4 reverse its four 16-bit words, 7
// exchanges the words within each 32-bit half; other orders leave it.
uint64_t ReorderDouble(uint64_t delivered, int floatSwap);

struct DeviceByteOrder {
    int wordSwap = 0;
    int dwordSwap = 0;
    int floatSwap = 0;
};

// Puts a delivered value into the device's byte order by its type.
void ApplyDeviceByteOrder(TagValue& value, const DeviceByteOrder& order);

}  // namespace velmora
