#pragma once
// The byte order of values going to a device: the inverse of the order applied
// to values read from it, so that a value written and read back through the
// same device settings is unchanged.
#include "project/byte_order.h"
#include "project/tag_value.h"

namespace velmora {

// The order that undoes a DWordSwap/FloatSwap order: "2134" (5) and "1243" (6)
// undo each other, every other order undoes itself.
int InverseByteOrder(int order);

// Word and Short by WordSwap, DWord and Long by DWordSwap, Float by FloatSwap,
// each inverted; a Double by FloatSwap 3, 4 or 7 as on reads (those orders are
// their own inverses). Boolean and String stay as they are.
void ApplyDeviceWriteOrder(TagValue& value, const DeviceByteOrder& order);

}  // namespace velmora
