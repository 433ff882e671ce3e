/*
 * Screens the texts of pasted records for control characters and logs each refusal.
 */
#include "exchange/pasted_text.h"

#include "log/event_log.h"
#include "tag/tag_item.h"
#include "text/control_characters.h"

namespace velmora::tool {

bool AcceptPastedText(std::string_view field, std::string_view text) {
    if (!HasControlCharacter(text)) return true;
    LogEvent(kEventError, ControlCharacterRefusal(field));
    return false;
}

bool AcceptPastedTexts(const CTagItem& tag) {
    // The && chain stops at the first refused field, so one tag logs at most one refusal.
    return AcceptPastedText("Name", tag.Name) && AcceptPastedText("RegType", tag.RegisterName) &&
           AcceptPastedText("RegAddress", tag.Address) && AcceptPastedText("Description", tag.Description);
}

}  // namespace velmora::tool
