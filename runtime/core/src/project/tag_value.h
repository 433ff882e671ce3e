#pragma once
// The runtime's operations on the shared value record. A String holds a
// separately allocated, zero-terminated text that the record owns once it was
// made by CopyTagValue or SetTagValueText (values handed in by a plug-in are
// only borrowed).
#include <string_view>

#include "common/tag_value_record.h"

namespace velmora {

// Deep copy; the target's earlier text is released.
void CopyTagValue(TagValue& target, const TagValue& source);
// Same type and the same bits (so any change of a Float or Double counts, and a
// NaN equals only the same NaN); a String without text equals nothing.
bool TagValuesEqual(const TagValue& a, const TagValue& b);
// Value back to zero, type kept; a String's text is released.
void ClearTagValue(TagValue& target);
// A String's text, or the empty text when it has none (or is no String).
std::string_view TagValueText(const TagValue& source);
// Makes the target a String holding a copy of the text.
void SetTagValueText(TagValue& target, std::string_view text);

// A TagValue that releases its text when it goes.
class OwnedTagValue {
public:
    OwnedTagValue() : m_value{} {}
    explicit OwnedTagValue(uint16_t type) : m_value{} { m_value.type = type; }
    OwnedTagValue(const OwnedTagValue& other) : m_value{} { CopyTagValue(m_value, other.m_value); }
    OwnedTagValue& operator=(const OwnedTagValue& other) {
        CopyTagValue(m_value, other.m_value);
        return *this;
    }
    ~OwnedTagValue() { ClearTagValue(m_value); }

    TagValue& Get() { return m_value; }
    const TagValue& Get() const { return m_value; }

private:
    TagValue m_value;
};

}  // namespace velmora
