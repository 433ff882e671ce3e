#pragma once
// The 16-byte value record that crosses the plug-in boundary in both
// directions: a type code at offset 0, six reserved bytes, the value in the
// eight bytes at offset 8 (a Boolean as one byte, a text as a pointer to a
// separately held 8-bit string).
#include <cstddef>
#include <cstdint>

namespace velmora::drivers {

enum DataType : uint16_t {
    kTypeNone = 0,
    kTypeBoolean = 1,
    kTypeWord = 2,
    kTypeShort = 3,
    kTypeDWord = 4,
    kTypeLong = 5,
    kTypeFloat = 6,
    kTypeDouble = 7,
    kTypeString = 8,
    kTypeTime = 9,
};

enum Quality : int {
    kQualityBad = 0,
    kQualityUncertain = 64,
    kQualityGood = 192,
};

struct TagValue {
    uint16_t type = kTypeNone;
    uint8_t reserved[6] = {};
    union Value {
        uint8_t boolean;
        uint16_t word;
        int16_t shortValue;
        uint32_t dword;
        int32_t longValue;
        float floatValue;
        double doubleValue;
        const char* text;
        uint64_t raw;
        uint8_t bytes[8];
    } value{.raw = 0};
};

static_assert(sizeof(TagValue) == 16, "TagValue must stay 16 bytes");
static_assert(offsetof(TagValue, value) == 8, "the value must sit at offset 8");

}  // namespace velmora::drivers
