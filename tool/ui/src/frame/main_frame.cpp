/*
 * Builds the main window and routes its commands. The constructor creates the bars and panes
 * before it labels them; ActivateFrame restores the stored placement later, once. Menu and toolbar
 * events reach RunCommand, which asks StateOf through IsCommandEnabled and then offers the id to
 * the tag pane, the project tree and the frame's own switch, in the order StateOf uses.
 * m_activeView, kept by NoteActive from focus and clicks, decides which view an edit command acts
 * on. At idle time RefreshStatus compares the m_shown values with the current ones and rewrites
 * the status panes that differ.
 */
#include "frame/main_frame.h"

#include <wx/artprov.h>
#include <wx/toolbar.h>

#include "app/file_dialogs.h"
#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/web_port.h"
#include "document/recent_files.h"
#include "dialogs/dlg_about.h"
#include "dialogs/dlg_language.h"
#include "dialogs/dlg_modbus_rtu.h"
#include "dialogs/dlg_modbus_tcp.h"
#include "dialogs/dlg_variables.h"
#include "dialogs/node_dialogs.h"
#include "frame/command_ids.h"
#include "frame/command_rules.h"
#include "frame/frame_placement.h"
#include "frame/main_menu.h"
#include "frame/tag_pane_hooks.h"
#include "gateway/dlg_xmlda.h"
#include "gateway/gateway_commands.h"
#include "monitor/monitor_session.h"
#include "monitor/variables_window.h"
#include "nodes/channel_node.h"
#include "process/process_control.h"
#include "script/dlg_javascript_list.h"
#include "log/event_log.h"

namespace velmora::tool {
namespace {

constexpr int kNarrowPane = 64;

// Edit commands act on the view that had the focus last.
bool IsEditCommand(int id) {
    // An id added here needs a case in TagCommandFor as well, or the tag view would treat it as
    // Copy.
    return id == ID_EDIT_COPY || id == ID_EDIT_CUT || id == ID_EDIT_PASTE || id == ID_EDIT_DELETE ||
           id == ID_NODE_PROPERTIES;
}
// The tag pane's command for an edit command.
int TagCommandFor(int editId) {
    switch (editId) {
        case ID_EDIT_CUT:
            return ID_TAG_CUT;
        case ID_EDIT_PASTE:
            return ID_TAG_PASTE;
        case ID_EDIT_DELETE:
            return ID_TAG_DELETE;
        case ID_NODE_PROPERTIES:
            return ID_TAG_PROPERTIES;
        default:
            return ID_TAG_COPY;
    }
}
// The tag pane's own commands (the edit commands reach it through TagCommandFor).
bool IsTagPaneCommand(int id) {
    // The range runs from 31300 to 31313. The next two ids, ID_START_MONITOR and ID_STOP_MONITOR,
    // are left out because the frame runs them itself; ID_TAG_UPDATE_INTERVAL follows them and is
    // named separately.
    return (id >= ID_TAG_NEW && id <= ID_TAG_SHOW_FRAME) || id == ID_TAG_UPDATE_INTERVAL;
}
// A starting width only: Relabel sets the pane's text, and SetPaneText then replaces this with the
// measured width.
constexpr int kInfoPane = 400;
constexpr int kPaneMargin = 24;  // the pane's borders and some room

}  // namespace

CMainFrame::CMainFrame(CDoc& doc, AppState& state, IShellOpen& shell, std::filesystem::path programFolder)
    : wxFrame(nullptr, wxID_ANY, "Velmora", wxDefaultPosition, wxSize(1024, 700)),
      m_doc(doc),
      m_state(state),
      m_shell(shell),
      m_programFolder(std::move(programFolder)) {
    SetIcon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_FRAME_ICON));
    // Both calls must come before Relabel, which writes to the status bar, the event view and the
    // tag view.
    CreateBars();
    CreatePanes();
    SetMenuBar(BuildMainMenu());
    // The counts in the status bar follow at the first idle time: the project
    // may still be being read into the document.
    Relabel();
    ShowDocTitle(m_doc.GetTitle());

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    Bind(wxEVT_TOOL, &CMainFrame::OnMenu, this);
    // Commands only: the frame's own windows must never be disabled by the rules.
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, kFirstCommandId, kLastCommandId);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_CHAR_HOOK, &CMainFrame::OnCharHook, this);
    Bind(wxEVT_CHILD_FOCUS, &CMainFrame::OnChildFocus, this);
    // Rereading the list whenever a menu opens picks up entries written since the last refresh.
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
        RefreshRecentFiles();
        event.Skip();
    });
    // Mouse events do not travel up to the parent window, so the handler is bound to the status
    // bar itself.
    m_statusBar->Bind(wxEVT_LEFT_DCLICK, &CMainFrame::OnStatusDoubleClick, this);
}

void CMainFrame::CreateBars() {
    wxToolBar* toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, IDC_TOOL_BAR);
    const wxSize size(16, 16);
    // Each button shows its name as its tooltip.
    const auto add = [&](int id, const char* name, const wxArtID& art) {
        const wxString label = UiLabel(name);
        toolbar->AddTool(id, label, wxArtProvider::GetBitmap(art, wxART_TOOLBAR, size), label);
    };
    add(ID_FILE_NEW, "New", wxART_NEW);
    add(ID_FILE_OPEN, "Open", wxART_FILE_OPEN);
    add(ID_FILE_SAVE, "Save", wxART_FILE_SAVE);
    toolbar->AddSeparator();
    add(ID_EDIT_COPY, "Copy", wxART_COPY);
    toolbar->AddSeparator();
    add(ID_APP_ABOUT, "About", wxART_HELP);
    // Realize has to follow the last AddTool, since it lays out the buttons added so far.
    toolbar->Realize();

    m_statusBar = CreateStatusBar(kPaneCount, wxSTB_DEFAULT_STYLE, IDC_STATUS_BAR);
    // -1 gives the first pane whatever width the fixed panes leave.
    const int widths[kPaneCount] = {-1, kNarrowPane, kNarrowPane, kNarrowPane, kInfoPane};
    m_statusBar->SetStatusWidths(kPaneCount, widths);
}

void CMainFrame::CreatePanes() {
    m_outer = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3D);
    m_inner = new wxSplitterWindow(m_outer, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3D);
    // The callback reads m_docViews when it is called, so the tag view added below is reached too.
    m_tree = new CGroupView(m_inner, m_doc, [this](int hint, const void* object) { OnDocUpdate(hint, object); });
    m_docViews.push_back(m_tree);
    m_tagView = new CTagView(m_inner, m_doc);
    m_docViews.push_back(m_tagView);
    // The session needs the tag view and the hooks need the session, which fixes the order of
    // these steps.
    m_monitor = std::make_unique<CMonitorSession>(m_doc, m_tagView);
    CTagView::Hooks tagHooks = TagPaneHooks(this, *m_monitor);
    tagHooks.editTag = [this](CTagItem& tag) { return EditTagProperties(this, m_doc, tag); };
    m_tagView->SetHooks(std::move(tagHooks));
    m_tree->SetPropertiesEditor([this](CProjectNode& node) { return EditNodeProperties(this, m_doc, node); });
    // The two callbacks let the gateway commands update the mode and tag limit panes at once,
    // without waiting for idle time.
    m_gateway = std::make_unique<CGatewayCommands>(
        this, CGatewayLinks{m_doc, m_state, m_shell, [this] { ShowMonitorMode(); }, [this] { ShowTagLimit(); }});
    m_eventView = new CEventView(m_outer);
    m_outer->SetMinimumPaneSize(10);
    m_inner->SetMinimumPaneSize(10);
    const wxSize client = GetClientSize();
    // Provisional proportions until RestorePlacement runs: a client area of 900 by 600 puts this
    // sash at 300 and the next at 450.
    m_inner->SplitVertically(m_tree, m_tagView, client.x / 3);
    m_outer->SplitHorizontally(m_inner, m_eventView, client.y * 3 / 4);
    // This comes last because WatchClicks reaches only the children that exist when it is called.
    for (wxWindow* pane : std::initializer_list<wxWindow*>{m_tree, m_tagView, m_eventView}) WatchClicks(*pane);
}

// Binds the click handler to the window and, by recursion, to its descendants. A click on an inner
// child is not passed up to the pane, so binding the pane alone would miss it.
void CMainFrame::WatchClicks(wxWindow& window) {
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN})
        window.Bind(type, &CMainFrame::OnPaneClick, this);
    for (wxWindow* child : window.GetChildren()) WatchClicks(*child);
}

// Ends the monitor session first, while the tag view it works on still exists; the base class
// destroys the child windows only afterwards.
CMainFrame::~CMainFrame() { m_monitor.reset(); }

// Writes a pane's text and, except for the prompt pane, fits the pane to it. The toolkit takes
// widths for all panes at once, so the others are read back and passed on unchanged, with the
// prompt pane kept at -1 to absorb the difference. A text 120 pixels wide gives a pane of 144.
// Without the resizing, a longer translation would be cut off.
void CMainFrame::SetPaneText(int pane, const wxString& text) {
    if (pane != kPanePrompt) {
        int widths[kPaneCount];
        for (int i = 0; i < kPaneCount; ++i) {
            wxRect rect;
            m_statusBar->GetFieldRect(i, rect);
            widths[i] = i == kPanePrompt ? -1 : rect.width;
        }
        widths[pane] = m_statusBar->GetTextExtent(text).x + kPaneMargin;
        // The size grip, about as wide as the bar is high, is drawn over the last pane.
        if (pane == kPaneInfo) widths[pane] += m_statusBar->GetSize().y;
        m_statusBar->SetStatusWidths(kPaneCount, widths);
    }
    m_statusBar->SetStatusText(text, pane);
}

wxString CMainFrame::MonitorModeText() const {
    const std::string mode = m_doc.IsLocalMode() ? LoadUiString(IDS_LOCAL_PC)
                                               : LoadUiString(IDS_REMOTE_GATEWAY) + " " + m_doc.Model().Settings.GatewayIP;
    return UiFormat(IDS_MONITOR_MODE, {mode});
}

// Records the mode and address it shows, so that RefreshStatus leaves the pane alone until one of
// them changes.
void CMainFrame::ShowMonitorMode() {
    m_shownLocalMode = m_doc.IsLocalMode() ? 1 : 0;
    m_shownGatewayIP = m_doc.Model().Settings.GatewayIP;
    SetPaneText(kPaneMode, MonitorModeText());
}

void CMainFrame::ShowTagLimit() {
    m_shownTagLimit = m_state.tagLimit;
    SetPaneText(kPaneTagLimit, UiFormat(IDS_VALID_ITEMS, {std::to_string(m_state.tagLimit)}));
}

// Runs at each idle time, so it must stay cheap: a pane is rewritten only when its recorded value
// differs from the current one. Changes to the mode, gateway address, tag count or tag limit
// therefore need no notice of their own to reach the status bar.
void CMainFrame::RefreshStatus() {
    if (m_shownLocalMode != (m_doc.IsLocalMode() ? 1 : 0) || m_shownGatewayIP != m_doc.Model().Settings.GatewayIP)
        ShowMonitorMode();
    if (m_shownTagCount != m_doc.Model().GetTagCount()) {
        m_shownTagCount = m_doc.Model().GetTagCount();
        SetPaneText(kPaneTagCount, UiFormat(IDS_TOTAL_ITEMS, {std::to_string(m_shownTagCount)}));
    }
    if (m_shownTagLimit != m_state.tagLimit) ShowTagLimit();
}

// Relabel only marks the mode, count and limit panes as outdated; RefreshStatus writes them in the
// new language right away.
void CMainFrame::ApplyLanguage() {
    Relabel();
    RefreshStatus();
}

// Rebuilds the texts that depend on the language. The constructor uses it for the first labelling
// and ApplyLanguage for later changes, so a newly added label that must follow the language
// belongs here.
void CMainFrame::Relabel() {
    // SetMenuBar does not delete the bar it replaces, so the old one is kept until the new one is
    // attached and then deleted. The new menus need the recent files filled in again.
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(BuildMainMenu());
    delete old;
    RefreshRecentFiles();
    m_eventView->Relabel();
    m_tagView->ReloadColumns();
    SetPaneText(kPanePrompt, UiText(IDS_READY));
    // -1 is neither of the mode values 0 and 1 and no possible tag count, so the next
    // RefreshStatus rewrites these panes.
    m_shownLocalMode = m_shownTagCount = m_shownTagLimit = -1;
    SetPaneText(kPaneInfo, UiText(IDS_INFO_PANE));
    m_doc.RetitleUntitled();
}

// Sends a made-up update event through OnUpdateCommand, so a command is judged by the same rules
// that enable its menu item, even if the item has not been updated since the state changed.
bool CMainFrame::IsCommandEnabled(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(this);
    OnUpdateCommand(event);
    return !event.GetSetEnabled() || event.GetEnabled();
}

// The list that Select All works on; null when neither the tag view nor the event view is active.
wxListCtrl* CMainFrame::ActiveList() {
    if (m_activeView == ActiveView::kTagView) return m_tagView;
    if (m_activeView == ActiveView::kEventView) return m_eventView;
    return nullptr;
}

// Finds who owns the command and takes its state from there: the active list, the tag view, the
// project tree or, for the rest, RuleFor. The order of the tests must match RunCommand, or a
// command could be enabled for one view and run in another.
CommandState CMainFrame::StateOf(int id) {
    if (id == ID_EDIT_SELECT_ALL) return {ActiveList() && ActiveList()->GetItemCount() > 0, std::nullopt};
    // The tag view judges its own command, but while monitoring runs only Copy remains. A cut, for
    // instance, is asked as ID_TAG_CUT and then refused.
    if (m_activeView == ActiveView::kTagView && IsEditCommand(id))
        return {m_tagView->IsCommandEnabled(TagCommandFor(id)) && (!m_doc.IsMonitoring() || id == ID_EDIT_COPY),
                std::nullopt};
    if (IsTagPaneCommand(id)) {
        const bool enabled = m_tagView->IsCommandEnabled(id) && (!m_doc.IsMonitoring() || AllowedWhileMonitoring(id));
        // The one tag pane command with a check mark; it shows whether driver frames are
        // displayed.
        if (id == ID_TAG_SHOW_FRAME) return {enabled, m_tagView->ShowDriverFrames()};
        return {enabled, std::nullopt};
    }
    // A node command that monitoring forbids skips this block and is disabled by the first test in
    // RuleFor.
    if (CGroupView::IsNodeCommand(id) && (!m_doc.IsMonitoring() || AllowedWhileMonitoring(id))) {
        if (m_activeView == ActiveView::kProjectTree || !IsEditCommand(id)) return {m_tree->CanRun(id), std::nullopt};
        // With the tree inactive, Copy goes on to RuleFor, which enables it for a selection in the
        // active event view. The other edit commands have no target there.
        if (id != ID_EDIT_COPY) return {false, std::nullopt};
    }
    const CommandContext context{m_doc,
                                 !m_recentFiles.empty(),
                                 m_eventView->LineCount() > 0,
                                 m_eventView->HasSelection(),
                                 m_eventView->ErrorsOnly(),
                                 m_activeView == ActiveView::kEventView};
    return RuleFor(id, context);
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
    const CommandState state = StateOf(event.GetId());
    event.Enable(state.enabled);
    // An unset value means the command has no mark to change, and the item is left as it is.
    if (state.checked) event.Check(*state.checked);
}

void CMainFrame::OnMenu(wxCommandEvent& event) { RunCommand(event.GetId()); }

// Runs a command for whichever view or object owns it. The state is checked again first, since a
// toolbar button or shortcut can arrive before the last state change has been shown. The branches
// then follow StateOf, and each returns once it has handled the id.
void CMainFrame::RunCommand(int id) {
    if (!IsCommandEnabled(id)) return;
    if (id == ID_EDIT_SELECT_ALL) {
        // Item -1 stands for all rows. ActiveList cannot be null here, because StateOf enables the
        // command only for a list with rows.
        ActiveList()->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        return;
    }
    if (m_activeView == ActiveView::kTagView && IsEditCommand(id)) {
        m_tagView->RunCommand(TagCommandFor(id));
        return;
    }
    if (IsTagPaneCommand(id)) {
        m_tagView->RunCommand(id);
        return;
    }
    // When Run returns false the id goes on to the switch below. Edit commands reach the tree only
    // while it is the active view.
    if (CGroupView::IsNodeCommand(id) && (m_activeView == ActiveView::kProjectTree || !IsEditCommand(id)) &&
        m_tree->Run(id))
        return;
    // The offset from the first id is the position in the list, so ID_FILE_MRU_FILE1 + 2 opens the
    // third file.
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount) {
        OpenRecentFile(id - ID_FILE_MRU_FILE1);
        return;
    }
    switch (id) {
        case ID_FILE_NEW:
            NewProject();
            break;
        case ID_FILE_OPEN:
            OpenProject();
            break;
        case ID_FILE_SAVE:
            m_doc.DoFileSave();
            // The list is reread however the save ended, so the menu matches what is stored.
            RefreshRecentFiles();
            break;
        case ID_FILE_SAVE_AS:
            m_doc.DoSave({});
            RefreshRecentFiles();
            break;
        case ID_APP_EXIT:
            Close();
            break;
        case ID_APP_ABOUT: {
            CDlgAbout about(this, m_shell);
            about.ShowModal();
            break;
        }
        case ID_EDIT_COPY:
            if (m_activeView == ActiveView::kEventView) m_eventView->CopySelected();
            break;
        case ID_START_MONITOR:
            m_monitor->StartMonitor();
            break;
        case ID_STOP_MONITOR:
            m_monitor->StopMonitor();
            break;
        case ID_CLEAR_MESSAGES:
            m_eventView->ClearMessages();
            break;
        case ID_LOG_ERRORS_ONLY:
            m_eventView->ToggleErrorsOnly();
            break;
        case ID_SAVE_LOG:
            m_eventView->SaveLogAs();
            break;
        case ID_MODBUS_TCP:
            EditTcpServer();
            break;
        case ID_MODBUS_RTU1:
        case ID_MODBUS_RTU2:
        case ID_MODBUS_RTU3:
            // EditRtuServer counts from 1: ID_MODBUS_RTU3 gives 2 + 1 = 3.
            EditRtuServer(id - ID_MODBUS_RTU1 + 1);
            break;
        case ID_LANGUAGE:
            ChooseLanguage();
            break;
        case ID_JS_SCRIPT_EDITOR: {
            CDlgJavaScriptList scripts(this, m_doc, m_programFolder);
            scripts.ShowModal();
            break;
        }
        case ID_INTERNAL_TAG:
            ShowInternalTags();
            break;
        case ID_WEB_SERVER:
            ChooseWebPort();
            break;
        case ID_SORT_REGISTER_ADDRESS:
            SortRegisterAddresses();
            break;
        case ID_GATEWAY_DOWNLOAD:
            m_gateway->Download();
            break;
        case ID_GATEWAY_UPLOAD:
            m_gateway->Upload();
            break;
        case ID_GATEWAY_SETTING:
            m_gateway->Settings();
            break;
        case ID_LOCAL_PC:
        case ID_REMOTE_GATEWAY:
            ToggleLocalMode(id == ID_LOCAL_PC);
            break;
        case ID_SHOW_HEX:
        case ID_SHOW_ASCII:
            m_doc.SetShowASCII(id == ID_SHOW_ASCII ? 1 : 0);
            break;
        case ID_BAD_VALUE_UNCHANGED:
        case ID_BAD_VALUE_RESET:
            m_doc.SetResetValue(id == ID_BAD_VALUE_RESET ? 1 : 0);
            break;
        case ID_BIG_ENDIAN:
        case ID_LITTLE_ENDIAN:
            m_doc.SetLittleEndian(id == ID_LITTLE_ENDIAN ? 1 : 0);
            break;
        case ID_FLOAT_TO_LONG:
            m_doc.ToggleFloat2Long();
            break;
        case ID_HELP_CONTENTS:
            OpenHelp("Velmora-En.pdf");
            break;
        case ID_HELP_RELEASE_NOTE:
            OpenHelp("ReleaseNote-En.pdf");
            break;
        case ID_HELP_COMM_MANUAL:
            OpenHelp("CommunicationManual-En.pdf");
            break;
        default:
            break;
    }
}

// SaveModified returns false when the user cancels, and the open project then stays.
void CMainFrame::NewProject() {
    if (m_doc.SaveModified()) m_doc.OnNewDocument();
}

void CMainFrame::OpenProject() {
    if (const auto path = AskProjectPath(this, false)) OpenProjectFile(*path);
}

// Reads the stored list anew and ignores an index past its end, so a menu entry that no longer has
// a file does nothing.
void CMainFrame::OpenRecentFile(int index) {
    const std::vector<std::string> files = ReadRecentFiles();
    if (index < static_cast<int>(files.size())) OpenProjectFile(files[static_cast<std::size_t>(index)]);
}

// The common path for the file dialog and the recent files. Unsaved changes are settled before the
// document is replaced, and only a file that opened is put on the recent list. The menu is
// refreshed even after a failure.
void CMainFrame::OpenProjectFile(const std::filesystem::path& path) {
    if (!m_doc.SaveModified()) return;
    if (m_doc.OnOpenDocument(path)) WriteRecentFile(path);
    RefreshRecentFiles();
}

void CMainFrame::RefreshRecentFiles() {
    m_recentFiles = ReadRecentFiles();
    if (GetMenuBar()) FillRecentFiles(*GetMenuBar(), m_recentFiles);
}

// Passes one change to each view in m_docViews, in the order they were added: the tree before the
// tag view.
void CMainFrame::OnDocUpdate(int hint, const void* object) {
    for (IDocViews* view : m_docViews) view->OnUpdate(hint, object);
}

void CMainFrame::ShowDocTitle(const std::string& title) { SetTitle(wxString::FromUTF8(title) + " - Velmora"); }

// The model is written only after OK, so Cancel leaves both the port and the modified flag alone.
void CMainFrame::EditTcpServer() {
    CServerSettings& servers = m_doc.Model().Servers;
    CDlgModbusTCP dialog(this, static_cast<unsigned>(servers.Port));
    if (dialog.ShowModal() != wxID_OK) return;
    servers.Port = static_cast<int>(dialog.Port());
    m_doc.SetModified(true);
}

// Edits one of the three RTU servers, numbered from 1. The dialog gets all three servers and a
// lookup that names the driver and channel using a given serial port, or returns nothing when no
// channel uses it.
void CMainFrame::EditRtuServer(int number) {
    CServerSettings& servers = m_doc.Model().Servers;
    CDlgModbusRTU dialog(this, number, servers.Rtu, [this](int port) -> std::optional<std::string> {
        // The driver's full name followed by the channel's name.
        if (const CSerialPortChannel* channel = m_doc.FindSerialChannelByPort(port))
            return channel->GetDriver()->GetFullName() + channel->Name;
        return std::nullopt;
    });
    if (dialog.ShowModal() != wxID_OK) return;
    // Server 1 is stored at index 0; a number outside 1 to 3 would index past the array.
    servers.Rtu[static_cast<std::size_t>(number - 1)] = dialog.Values();
    m_doc.SetModified(true);
}

void CMainFrame::ChooseLanguage() {
    CDlgLanguage dialog(this);
    if (dialog.ShowModal() == wxID_OK) ApplyLanguage();
}

void CMainFrame::ShowInternalTags() {
    // Built for each showing: its rows point into the project as it is now.
    CDlgVariables variables(this, m_doc, false);
    ShowVariablesWindow(variables, *m_monitor);
}

void CMainFrame::ChooseWebPort() {
    CServerSettings& servers = m_doc.Model().Servers;
    CDlgXMLDa dialog(this, servers.WhichPort);
    // A negative selection means that no port was chosen, and the old choice stays even after OK.
    if (dialog.ShowModal() != wxID_OK || dialog.Selected() < 0) return;
    servers.WhichPort = dialog.Selected();
    // The log line takes its port from the model, so the new choice must be stored first.
    LogServedWebPort();
    m_doc.SetModified(true);
}

// Clears the tag handles before linking the Modbus registers again, marks the project modified and
// redraws the tag view. The busy cursor lasts until the function returns.
void CMainFrame::SortRegisterAddresses() {
    wxBusyCursor wait;
    m_doc.ClearTagHandles();
    m_doc.LinkModbusRegisters();
    m_doc.SetModified(true);
    m_tagView->Refresh();
}

// Sets the mode it is given; a caller that wants a switch passes the opposite of the current one.
// The status pane follows at the next idle time through RefreshStatus.
void CMainFrame::ToggleLocalMode(bool local) { m_doc.SetLocalMode(local); }

void CMainFrame::OpenHelp(const char* file) {
    const std::filesystem::path path = m_programFolder / "Help" / file;
    std::error_code ec;
    // The error code overload makes a missing or unreadable path count as no file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        UiMessageBox(UiFormat(IDS_HELP_FILE_MISSING, {path.string()}), "Velmora", wxOK | wxICON_WARNING, this);
        return;
    }
    wxBusyCursor wait;
    m_shell.OpenFile(path);
}

// Restores the placement on the first call only, so later activations do not undo the sizes and
// sashes the user has set since.
void CMainFrame::ActivateFrame() {
    if (m_started) return;
    m_started = true;
    RestorePlacement(*this, *m_outer, *m_inner);
    LogServedWebPort();
}

// Logs the port that belongs to the project's current web-port choice, at the first activation and
// after each change made in ChooseWebPort.
void CMainFrame::LogServedWebPort() {
    const int webPort = LocalRunTimeWebPort(m_doc.Model().Servers.WhichPort);
    LogEvent(kEventInfo, UiFormat(IDS_WEB_PORT_LOG, {std::to_string(webPort)}).utf8_string());
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    RefreshStatus();
    CollectEndedPrograms();  // a local runtime that ended is no zombie
    event.Skip();
}

// A double click on the mode pane switches between local PC and remote gateway. The event position
// is relative to the status bar, as is the field rectangle, so the two compare directly.
void CMainFrame::OnStatusDoubleClick(wxMouseEvent& event) {
    wxRect pane;
    if (m_statusBar->GetFieldRect(kPaneMode, pane) && pane.Contains(event.GetPosition()))
        ToggleLocalMode(!m_doc.IsLocalMode());
    event.Skip();
}

// Catches Tab before the focused control sees it. A Tab with Ctrl or Alt, or with the focus
// outside the three panes, is passed on unchanged.
void CMainFrame::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_TAB || event.HasModifiers()) {
        event.Skip();
        return;
    }
    // Tab cycles the focus: project tree, tag view, event view.
    wxWindow* focus = FindFocus();
    wxWindow* next = focus == m_tree ? static_cast<wxWindow*>(m_tagView)
                     : focus == m_tagView ? static_cast<wxWindow*>(m_eventView)
                     : focus == m_eventView ? static_cast<wxWindow*>(m_tree)
                                            : nullptr;
    if (!next) {
        event.Skip();
        return;
    }
    next->SetFocus();
    // Noted at once, so the next edit command goes to the new pane without relying on the focus
    // event.
    NoteActive(next);
}

// Walks from the window up to the frame, so focus in a child of a pane counts for that pane. A
// window outside the panes, such as the toolbar, leaves m_activeView alone; that is why a toolbar
// Copy still acts on the view used before it. A null window changes nothing.
void CMainFrame::NoteActive(const wxWindow* window) {
    for (; window && window != this; window = window->GetParent()) {
        if (window == m_tree) m_activeView = ActiveView::kProjectTree;
        if (window == m_tagView) m_activeView = ActiveView::kTagView;
        if (window == m_eventView) m_activeView = ActiveView::kEventView;
    }
}

void CMainFrame::OnChildFocus(wxChildFocusEvent& event) {
    NoteActive(event.GetWindow());
    event.Skip();
}

// Complements OnChildFocus: a click in a pane makes it active even when the click moves no focus.
// Skip lets the control handle the click as usual.
void CMainFrame::OnPaneClick(wxMouseEvent& event) {
    NoteActive(dynamic_cast<const wxWindow*>(event.GetEventObject()));
    event.Skip();
}

// Handles closing from the window and from the Exit command. When the close cannot be vetoed, the
// save question is left out, as its answer could not stop it.
void CMainFrame::OnClose(wxCloseEvent& event) {
    // The save question comes first: Cancel keeps the window, the project and
    // the services as they are.
    if (event.CanVeto() && !m_doc.SaveModified()) {
        event.Veto();
        return;
    }
    // The placement is read while the splitters and bars still exist.
    if (m_profile.IsCurrent()) SavePlacement(*this, *m_outer, *m_inner);
    // Skip hands the event to the default handler, which destroys the window; without it the frame
    // would stay open.
    event.Skip();
}

}  // namespace velmora::tool
