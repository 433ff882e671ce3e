#pragma once
// The tool's main window: toolbar, five-pane status bar, the project tree and
// the tag view side by side above the event view. It decides which commands
// are enabled and checked, refuses editing while monitoring runs, keeps its
// placement in the profile and relabels itself after a language change.
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/shell_open.h"
#include "document/project_session.h"
#include "views/event_view.h"

namespace velmora::tool {

class CMainFrame : public wxFrame {
public:
    enum StatusPane { kPanePrompt, kPaneMode, kPaneTagCount, kPaneTagLimit, kPaneInfo, kPaneCount };

    CMainFrame(CProjectSession& session, AppState& state, IShellOpen& shell, std::filesystem::path programFolder);

    CEventView& EventView() { return *m_eventView; }
    wxTreeCtrl& ProjectTree() { return *m_tree; }
    wxListCtrl& TagView() { return *m_tagView; }

    // Pane 1 and pane 3 at once.
    void ShowMonitorMode();
    void ShowTagLimit();
    // The status panes that changed since they were last shown.
    void RefreshStatus();
    // Menus, column titles and status panes in the current language.
    void ApplyLanguage();
    // Whether a command is enabled now (what its menu item shows).
    bool IsCommandEnabled(int id);
    // Runs a command as its menu item does.
    void RunCommand(int id);

private:
    void CreatePanes();
    void CreateBars();
    void SetPaneText(int pane, const wxString& text);
    wxString MonitorModeText() const;
    void OnActivate(wxActivateEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnStatusDoubleClick(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void ToggleLocalMode(bool local);
    void EditTcpServer();
    void EditRtuServer(int number);
    void ChooseLanguage();
    void OpenHelp(const char* file);

    CProjectSession& m_session;
    AppState& m_state;
    IShellOpen& m_shell;
    const std::filesystem::path m_programFolder;
    wxSplitterWindow* m_outer = nullptr;
    wxSplitterWindow* m_inner = nullptr;
    wxTreeCtrl* m_tree = nullptr;
    wxListCtrl* m_tagView = nullptr;
    CEventView* m_eventView = nullptr;
    wxStatusBar* m_statusBar = nullptr;
    bool m_started = false;
    int m_shownLocalMode = -1;
    int m_shownTagCount = -1;
    int m_shownTagLimit = -1;
};

}  // namespace velmora::tool
