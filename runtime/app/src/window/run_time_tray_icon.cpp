/*
 * Forwards the icon's events to the main window, which it holds by reference and which must
 * therefore outlive it.
 */
#include "run_time_tray_icon.h"

#include <wx/menu.h>

#include "control_ids.h"
#include "dlg_main.h"
#include "run_time_strings.h"
#include "window_text.h"

namespace velmora {

CRunTimeTrayIcon::CRunTimeTrayIcon(CDlgMain& main) : m_main(main) {
    Relabel();
    Bind(wxEVT_TASKBAR_LEFT_DCLICK, &CRunTimeTrayIcon::OnDoubleClick, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_main.AskQuit(); }, ID_APP_EXIT);
}

void CRunTimeTrayIcon::Relabel() { SetIcon(m_main.GetIcon(), WxResString(IDS_APP_TITLE)); }

// wxWidgets deletes the returned menu after use, so each call builds a new one.
wxMenu* CRunTimeTrayIcon::CreatePopupMenu() {
    auto* menu = new wxMenu;
    menu->Append(ID_APP_EXIT, WxResString(IDS_QUIT));
    return menu;
}

void CRunTimeTrayIcon::OnDoubleClick(wxTaskBarIconEvent&) {
    // A minimized window still counts as shown, so it is restored, not hidden.
    if (m_main.IsShown() && !m_main.IsIconized()) {
        m_main.Hide();
        return;
    }
    m_main.Iconize(false);
    m_main.Show();
    m_main.Raise();
}

}  // namespace velmora
