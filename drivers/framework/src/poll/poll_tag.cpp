/*
 * Keeps one tag's address, type and last content. The constructor settles the final data type and
 * the register count that packet planning relies on; later decoding stores either raw bits or
 * text, depending on that type.
 */
#include "framework/poll_tag.h"

#include "framework/address_text.h"
#include "framework/poll_device.h"

namespace velmora::drivers {
namespace {

bool IsBitArea(int area) { return area == kAreaCoil || area == kAreaDiscreteInput || area == kAreaCoilMultiple; }

uint16_t RegistersOf(uint16_t dataType, bool olderRevision) {
    switch (dataType) {
    case kTypeDWord: case kTypeLong: case kTypeFloat:
        return 2;
    case kTypeDouble:
        return 4;
    case kTypeString:
        return kStringRegisters;
    case kTypeBoolean: case kTypeWord: case kTypeShort:
        return 1;
    default:
        // The older revision gives other types no registers.
        return olderRevision ? 0 : 1;
    }
}

}  // namespace

CPollTag::CPollTag(CPollDevice& device, int area, uint16_t address, uint32_t modifier, uint16_t dataType,
                   void* userHandle)
    : m_device(device), m_area(area), m_address(address), m_modifier(modifier), m_userHandle(userHandle) {
    const CRevisionConfig& revision = device.Io().Revision();
    const bool bitArea = IsBitArea(area);
    // The type must be settled before the count is taken, since a declared Double on a bit area
    // may become Boolean here. A bit tag counts as 1 whatever its type.
    m_record.type = bitArea && revision.bitTagsAreBoolean ? static_cast<uint16_t>(kTypeBoolean) : dataType;
    m_readCount = bitArea ? 1 : RegistersOf(m_record.type, revision.decode == DecodeStyle::kRaw);
    // Until the first text is stored, a String record holds a null pointer.
    if (m_record.type == kTypeString) m_record.value.text = nullptr;
}

bool CPollTag::IsBitTag() const { return IsBitArea(m_area); }

bool CPollTag::IsWriteOnly() const { return m_modifier == kModifierWriteOnly; }

void CPollTag::StoreRaw(uint64_t raw) {
    // A String record keeps its text pointer; register bits never go there.
    if (m_record.type != kTypeString) m_record.value.raw = raw;
}

void CPollTag::StoreText(std::string text) {
    m_text = std::move(text);
    // The record points into the tag's own string, so the pointer is good only until the next text
    // is stored or the tag is destroyed.
    if (m_record.type == kTypeString) m_record.value.text = m_text.data();
}

}  // namespace velmora::drivers
