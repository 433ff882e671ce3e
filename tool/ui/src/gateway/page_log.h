#pragma once
// The event-log line of a settings page's exchange with the gateway.
#include <wx/string.h>

namespace velmora::tool {

// "Succeed to get '%s' parameter" and its kin, with the page's caption;
// failures at error level.
void LogParameterResult(bool reading, bool succeeded, const wxString& caption);

}  // namespace velmora::tool
