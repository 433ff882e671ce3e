/*
 * Turns a kept record into the texts readers get, leaving them empty for an unused slot, and finds
 * slots by index.
 */
#include "frames/frame_ring.h"

#include "frames/frame_text.h"

namespace velmora {

CFrameSlot CFrameRecord::ToSlot() const {
    CFrameSlot slot;
    slot.id = id;
    if (!used) return slot;
    slot.time = FormatRunLocalTime(time);
    slot.prefix = devicePrefix + direction;
    AppendFrameText(slot.text, bytes, showAscii);
    return slot;
}

const CFrameRecord& CFrameRing::GetSlot(uint32_t index) const {
    // Index 65539 finds slot 3, while 12 finds slot 0.
    const uint32_t slot = index % 65536;
    return m_slots[slot < kSlots ? slot : 0];
}

}  // namespace velmora
