/*
 * Keeps a tag's identity, its live value and the texts shown for it. Construction enters the tag
 * in the directory under a new number, and destruction takes it out. The live value, quality, time
 * text and change count are read and written under m_lock, so a reader never sees one half
 * written. Separate getter calls may still return values from different updates.
 */
#include "tag/tag_item.h"

#include <algorithm>

#include "common/data_type_names.h"
#include "tag/tag_owner.h"

namespace velmora::tool {

CTagItem::CTagItem() : m_id(NextObjectId()) { EnterTag(m_id, this); }

CTagItem::~CTagItem() {
    // The address is released before the tag leaves the directory, while its number can still be
    // found.
    if (m_owner) ReleaseModbusAddress();
    WithdrawTag(m_id);
}

bool CTagItem::IsVariable() const { return m_owner && m_owner->IsVariableDevice(); }

std::string CTagItem::GetFullName() const {
    if (!m_owner || IsVariable()) return Name;
    return m_owner->GetFullName() + Name;
}

void CTagItem::SetValue(std::string_view value, uint16_t quality, std::string_view timeText) {
    std::lock_guard lock(m_lock);
    // A repeat with only a newer time is dropped, so the time text stays that of the last counted
    // change.
    if (value == m_liveValue && quality == m_quality) return;
    m_liveValue = value;
    m_quality = quality;
    m_timeText = timeText;
    ++m_changeCount;
}

void CTagItem::ResetValue(bool keep) {
    if (keep) return;
    std::lock_guard lock(m_lock);
    // The change count stays as it is; the next SetValue with another quality raises it, even for
    // the same value text.
    m_quality = kToolQualityUncertain;
    m_timeText.clear();
}

int CTagItem::GetChangeCount() const {
    std::lock_guard lock(m_lock);
    return m_changeCount;
}

uint16_t CTagItem::GetQuality() const {
    std::lock_guard lock(m_lock);
    return m_quality;
}

std::string CTagItem::GetValueText() const {
    std::lock_guard lock(m_lock);
    return EnableScaling ? m_liveValue + " *" : m_liveValue;
}

std::string CTagItem::GetTimeText() const {
    std::lock_guard lock(m_lock);
    return m_timeText;
}

void CTagItem::GetDataTypeName(std::string& text) const { velmora::GetDataTypeName(DataType, text); }

void CTagItem::GetModbusTypeName(std::string& text) const { tool::GetModbusTypeName(ModbusType, text); }

std::string CTagItem::GetAddressText() const {
    return EnableSubAddr ? Address + "." + GetMaskBitText() : Address;
}

std::string CTagItem::GetMaskBitText() const {
    std::string text;
    // Mask 0x0005 of a 16-bit type gives "0,2"; bits beyond the type's width are left out.
    for (int bit = 0; bit < MaskBitCountOf(DataType); ++bit) {
        if ((SubAddress >> bit & 1u) == 0) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(bit);
    }
    return text;
}

bool CTagItem::IsDigitText(std::string_view text) {
    // The empty text passes because all_of holds for an empty range; signs and blanks fail.
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace velmora::tool
