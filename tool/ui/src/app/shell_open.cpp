/*
 * Hands a path or web address, read as UTF-8, to wxWidgets' desktop launchers, with a busy cursor
 * until the launch call returns.
 */
#include "app/shell_open.h"

#include <wx/utils.h>

namespace velmora::tool {

bool CDefaultShell::OpenFile(const std::filesystem::path& file) {
    wxBusyCursor wait;
    return wxLaunchDefaultApplication(wxString::FromUTF8(file.string()));
}

bool CDefaultShell::OpenUrl(const std::string& url) {
    wxBusyCursor wait;
    return wxLaunchDefaultBrowser(wxString::FromUTF8(url));
}

}  // namespace velmora::tool
