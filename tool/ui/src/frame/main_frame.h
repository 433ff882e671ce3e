#pragma once
// The tool's main window on the project document: toolbar, five-pane status
// bar, the project tree and the tag view side by side above the event view.
// It runs the file commands, passes the document's hints to its panes,
// decides which commands are enabled and checked, refuses editing while
// monitoring runs, keeps its placement in the profile and relabels itself
// after a language change.
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "common/profile_store.h"
#include "app/shell_open.h"
#include "frame/command_rules.h"
#include "document/doc.h"
#include "views/event_view.h"
#include "views/group_view.h"
#include "views/tag_view.h"

namespace velmora::tool {

class CGatewayCommands;
class CMonitorSession;

class CMainFrame : public wxFrame {
public:
    enum StatusPane { kPanePrompt, kPaneMode, kPaneTagCount, kPaneTagLimit, kPaneInfo, kPaneCount };
    // The view the user last clicked or gave the focus: edit commands act on it.
    enum class ActiveView { kNone, kProjectTree, kTagView, kEventView };

    CMainFrame(CDoc& doc, AppState& state, IShellOpen& shell, std::filesystem::path programFolder);
    ~CMainFrame() override;

    CDoc& Doc() { return m_doc; }
    CEventView& EventView() { return *m_eventView; }
    CGroupView& ProjectTree() { return *m_tree; }
    ActiveView GetActiveView() const { return m_activeView; }
    CTagView& TagView() { return *m_tagView; }
    CGatewayCommands& Gateway() { return *m_gateway; }
    CMonitorSession& Monitor() { return *m_monitor; }

    // Pane 1 and pane 3 at once.
    void ShowMonitorMode();
    void ShowTagLimit();
    // The status panes that changed since they were last shown.
    void RefreshStatus();
    // Once, when the project for the start is open: the stored placement,
    // then the background services (the web port is logged).
    void ActivateFrame();
    // Menus, column titles and status panes in the current language.
    void ApplyLanguage();
    // Whether a command is enabled now (what its menu item shows).
    bool IsCommandEnabled(int id);
    // Runs a command as its menu item does.
    void RunCommand(int id);

    // The document's update hint, passed to the panes that mirror it.
    void OnDocUpdate(int hint, const void* object);
    // The caption: the document's title and the program's name.
    void ShowDocTitle(const std::string& title);
    // The File menu's recent-file entries from the profile's list.
    void RefreshRecentFiles();

private:
    void CreatePanes();
    void CreateBars();
    // Menus, column titles and fixed status texts; the counted panes are
    // marked to be shown again by RefreshStatus.
    void Relabel();
    void SetPaneText(int pane, const wxString& text);
    wxString MonitorModeText() const;
    void OnClose(wxCloseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnStatusDoubleClick(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // The view that holds the window becomes the active view; the toolkit does
    // not report every focus change (a click on a generic list is none), so
    // clicks in a pane count as well.
    void NoteActive(const wxWindow* window);
    void OnChildFocus(wxChildFocusEvent& event);
    void OnPaneClick(wxMouseEvent& event);
    void WatchClicks(wxWindow& window);
    // The active view when it is one of the two lists; null for the tree or none.
    wxListCtrl* ActiveList();
    CommandState StateOf(int id);
    void NewProject();
    void OpenProject();
    void OpenProjectFile(const std::filesystem::path& path);
    void OpenRecentFile(int index);
    void ToggleLocalMode(bool local);
    void EditTcpServer();
    void EditRtuServer(int number);
    void ChooseLanguage();
    void OpenHelp(const char* file);
    // "Internal Tag...": the internal variables and status tags, modal.
    void ShowInternalTags();
    void ChooseWebPort();
    // "Local Web Server Listening Port:%d" with the port the local runtime serves.
    void LogServedWebPort();
    void SortRegisterAddresses();

    CDoc& m_doc;
    AppState& m_state;
    IShellOpen& m_shell;
    const std::filesystem::path m_programFolder;
    wxSplitterWindow* m_outer = nullptr;
    wxSplitterWindow* m_inner = nullptr;
    CGroupView* m_tree = nullptr;
    CTagView* m_tagView = nullptr;
    std::unique_ptr<CMonitorSession> m_monitor;  // stopped before the panes go
    std::unique_ptr<CGatewayCommands> m_gateway;
    CEventView* m_eventView = nullptr;
    wxStatusBar* m_statusBar = nullptr;
    std::vector<IDocViews*> m_docViews;  // the panes that mirror the document
    std::vector<std::string> m_recentFiles;
    ActiveView m_activeView = ActiveView::kNone;
    bool m_started = false;
    const CProfileHome m_profile;  // the placement is stored here
    int m_shownLocalMode = -1;
    std::string m_shownGatewayIP;
    int m_shownTagCount = -1;
    int m_shownTagLimit = -1;
};

}  // namespace velmora::tool
