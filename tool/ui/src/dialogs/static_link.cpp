/*
 * Draws a static text as a link and opens its target on a click. The visited state changes only
 * after a successful open and is never reset, so a later failure just beeps.
 */
#include "dialogs/static_link.h"

#include <wx/utils.h>

namespace velmora::tool {

CStaticLink::CStaticLink(wxWindow* parent, const wxString& text, const wxString& target, IShellOpen& shell,
                         wxWindowID id)
    : wxStaticText(parent, id, text), m_shell(shell), m_target(target) {
    wxFont font = GetFont();
    font.SetUnderlined(true);
    SetFont(font);
    SetForegroundColour(kUnvisited);
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { Follow(); });
}

void CStaticLink::Follow() {
    // Without a target the label itself is opened, so it must then be a complete address.
    const wxString target = m_target.empty() ? GetLabel() : m_target;
    if (!m_shell.OpenUrl(target.utf8_string())) {
        wxBell();
        return;
    }
    m_visited = true;
    SetForegroundColour(kVisited);
    Refresh();
}

}  // namespace velmora::tool
