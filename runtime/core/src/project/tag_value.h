#pragma once
// The typed value record shared in meaning with the driver plug-ins: a 16-bit
// type code at offset 0 and the value in the 8 bytes at offset 8. A String
// holds a separately allocated, zero-terminated text that the record owns
// once it was made by Copy (values handed in by a plug-in are only borrowed).
#include <cstddef>
#include <cstdint>
#include <string_view>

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

struct TagValue {
    uint16_t type;
    uint16_t reserved[3];
    union {
        uint8_t boolean;
        uint16_t word;
        int16_t shortValue;
        uint32_t dword;
        int32_t longValue;
        float floatValue;
        double doubleValue;
        char* text;
        uint64_t raw;
    } value;

    // Deep copy; the target's earlier text is released.
    static void Copy(TagValue& target, const TagValue& source);
    // Same type and value; Float and Double within 1e-6; a String without text equals nothing.
    static bool Equals(const TagValue& a, const TagValue& b);
    // Value back to zero, type kept; a String's text is released.
    static void Clear(TagValue& target);
    // A String's text, or the empty text when it has none (or is no String).
    static std::string_view Text(const TagValue& source);
    // Makes the target a String holding a copy of the text.
    static void SetText(TagValue& target, std::string_view text);
};

static_assert(sizeof(TagValue) == 16, "TagValue is a 16-byte record");
static_assert(offsetof(TagValue, type) == 0, "type code at offset 0");
static_assert(offsetof(TagValue, value) == 8, "value at offset 8");

// A TagValue that releases its text when it goes.
class OwnedTagValue {
public:
    OwnedTagValue() : m_value{} {}
    explicit OwnedTagValue(uint16_t type) : m_value{} { m_value.type = type; }
    OwnedTagValue(const OwnedTagValue& other) : m_value{} { TagValue::Copy(m_value, other.m_value); }
    OwnedTagValue& operator=(const OwnedTagValue& other) {
        TagValue::Copy(m_value, other.m_value);
        return *this;
    }
    ~OwnedTagValue() { TagValue::Clear(m_value); }

    TagValue& Get() { return m_value; }
    const TagValue& Get() const { return m_value; }

private:
    TagValue m_value;
};

}  // namespace velmora
