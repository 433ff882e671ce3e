/*
 * Passes a UTF-8 web address to wxWidgets, which starts the default browser.
 */
#include "browser_launcher.h"

#include <wx/utils.h>

namespace velmora {

bool CDefaultBrowser::Open(const std::string& url) { return wxLaunchDefaultBrowser(wxString::FromUTF8(url)); }

}  // namespace velmora
