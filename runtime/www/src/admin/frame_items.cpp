/*
 * Turns a snapshot of a frame ring into reply elements, starting from a first id that is clamped
 * to the frames the ring can still hold.
 */
#include "admin/frame_items.h"

#include <string>

#include "xmlda/soap_writer.h"

namespace velmora::www {

int64_t FirstListedFrameId(int64_t requested, int64_t next) {
    if (requested > next || requested < 0) requested = 0;
    // With ten slots and next at 25, a request for 20 starts at 20, while 3 lies 22 back and
    // starts at 15.
    return next - requested <= static_cast<int64_t>(CFrameRing::kSlots) ? requested
                                                                         : next - static_cast<int64_t>(CFrameRing::kSlots);
}

void AddFrameItems(pugi::xml_node parent, const CFrameMonitor::Snapshot& frames, int64_t requested) {
    const int64_t next = frames.nextId;
    for (int64_t id = FirstListedFrameId(requested, next); id < next; ++id) {
        // Ids map to slots by remainder: in ten slots, id 15 sits in slot 5.
        const CFrameSlot& slot = frames.slots[static_cast<std::size_t>(id) % frames.slots.size()];
        const std::string actor = std::to_string(slot.id);
        pugi::xml_node item = parent.append_child("Items");
        AddAttribute(item, "ActorID", actor);
        AddAttribute(item, "ActiveTime", slot.time);
        AddAttribute(item, "Message", slot.text);
        AddAttribute(item, "Source", slot.prefix);
        AddAttribute(item, "Severity", actor);
        AddAttribute(item, "Reserve", "");
    }
}

}  // namespace velmora::www
