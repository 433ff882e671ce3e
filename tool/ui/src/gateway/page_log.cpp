/*
 * Picks one of four texts by direction and outcome, puts the caption into it and logs it, as
 * information on success and as an error otherwise.
 */
#include "gateway/page_log.h"

#include "app/ui_strings.h"
#include "log/event_log.h"

namespace velmora::tool {

void LogParameterResult(bool reading, bool succeeded, const wxString& caption) {
    const int text = reading ? (succeeded ? IDS_GET_PARAMETER_OK : IDS_GET_PARAMETER_FAILED)
                             : (succeeded ? IDS_SET_PARAMETER_OK : IDS_SET_PARAMETER_FAILED);
    LogEvent(succeeded ? kEventInfo : kEventError, UiFormat(text, {caption.utf8_string()}).utf8_string());
}

}  // namespace velmora::tool
