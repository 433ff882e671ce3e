#pragma once
// The 16-byte value record that crosses the driver plug-in boundary in both
// directions: a type code at offset 0, six reserved bytes, the value in the
// eight bytes at offset 8 (a Boolean as one byte, a text as a pointer to a
// separately held, zero-terminated 8-bit string). Who owns a text depends on
// the side: the runtime allocates its own, a plug-in points at its buffer.
#include <cstddef>
#include <cstdint>

namespace velmora {

enum TagType : uint16_t {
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
        char* text;
        uint64_t raw;
        uint8_t bytes[8];
    } value{.raw = 0};
};

static_assert(sizeof(TagValue) == 16, "TagValue is a 16-byte record");
static_assert(offsetof(TagValue, type) == 0, "type code at offset 0");
static_assert(offsetof(TagValue, value) == 8, "value at offset 8");

}  // namespace velmora
