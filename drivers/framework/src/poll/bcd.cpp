/*
 * Converts between binary numbers and packed decimal digits, one 4-bit group at a time.
 */
#include "poll/bcd.h"

namespace velmora::drivers {

uint64_t ToBcd(uint64_t value, int digits) {
    uint64_t bcd = 0;
    for (int k = 0; k < digits; ++k) {
        bcd |= (value % 10) << (4 * k);
        value /= 10;
    }
    // Whatever is left did not fit: 123 in 2 digits leaves 1, so the result is 0.
    return value == 0 ? bcd : 0;
}

uint64_t FromBcd(uint64_t bcd, int digits) {
    uint64_t value = 0;
    uint64_t scale = 1;
    for (int k = 0; k < digits; ++k) {
        value += ((bcd >> (4 * k)) & 0xF) * scale;
        scale *= 10;
    }
    return value;
}

}  // namespace velmora::drivers
