#pragma once
// Packed BCD: one decimal digit per 4-bit group, least significant lowest.
#include <cstdint>

namespace velmora::drivers {

// 0 when the value has more than `digits` digits.
uint64_t ToBcd(uint64_t value, int digits);
// Groups above 9 are taken at face value.
uint64_t FromBcd(uint64_t bcd, int digits);

}  // namespace velmora::drivers
