#pragma once
// The notification-area icon: its menu quits (after the question), a double
// click shows or hides the main window.
#include <wx/taskbar.h>

namespace velmora {

class CDlgMain;

class CRunTimeTrayIcon : public wxTaskBarIcon {
public:
    explicit CRunTimeTrayIcon(CDlgMain& main);
    // The tip in the current language.
    void Relabel();

private:
    wxMenu* CreatePopupMenu() override;
    void OnDoubleClick(wxTaskBarIconEvent& event);

    CDlgMain& m_main;
};

}  // namespace velmora
