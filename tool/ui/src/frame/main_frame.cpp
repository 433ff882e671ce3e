#include "frame/main_frame.h"

#include <wx/artprov.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include "app/ui_strings.h"
#include "common/profile_store.h"
#include "dialogs/dlg_about.h"
#include "dialogs/dlg_language.h"
#include "dialogs/dlg_modbus_rtu.h"
#include "dialogs/dlg_modbus_tcp.h"
#include "frame/command_ids.h"
#include "frame/command_rules.h"
#include "frame/frame_placement.h"
#include "frame/main_menu.h"
#include "log/event_log.h"

namespace velmora::tool {
namespace {

constexpr int kNarrowPane = 64;
constexpr int kInfoPane = 400;
constexpr int kPaneMargin = 24;  // the pane's borders and some room

}  // namespace

CMainFrame::CMainFrame(CProjectSession& session, AppState& state, IShellOpen& shell,
                       std::filesystem::path programFolder)
    : wxFrame(nullptr, wxID_ANY, "Velmora", wxDefaultPosition, wxSize(1024, 700)),
      m_session(session),
      m_state(state),
      m_shell(shell),
      m_programFolder(std::move(programFolder)) {
    SetIcon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_FRAME_ICON));
    CreateBars();
    CreatePanes();
    SetMenuBar(BuildMainMenu());
    ApplyLanguage();

    Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivate, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    Bind(wxEVT_TOOL, &CMainFrame::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_CHAR_HOOK, &CMainFrame::OnCharHook, this);
    m_statusBar->Bind(wxEVT_LEFT_DCLICK, &CMainFrame::OnStatusDoubleClick, this);
}

void CMainFrame::CreateBars() {
    wxToolBar* toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, IDC_TOOL_BAR);
    const wxSize size(16, 16);
    toolbar->AddTool(ID_FILE_NEW, "New", wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR, size));
    toolbar->AddTool(ID_FILE_OPEN, "Open", wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR, size));
    toolbar->AddTool(ID_FILE_SAVE, "Save", wxArtProvider::GetBitmap(wxART_FILE_SAVE, wxART_TOOLBAR, size));
    toolbar->AddSeparator();
    toolbar->AddTool(ID_EDIT_COPY, "Copy", wxArtProvider::GetBitmap(wxART_COPY, wxART_TOOLBAR, size));
    toolbar->AddSeparator();
    toolbar->AddTool(ID_APP_ABOUT, "About", wxArtProvider::GetBitmap(wxART_HELP, wxART_TOOLBAR, size));
    toolbar->Realize();

    m_statusBar = CreateStatusBar(kPaneCount, wxSTB_DEFAULT_STYLE, IDC_STATUS_BAR);
    const int widths[kPaneCount] = {-1, kNarrowPane, kNarrowPane, kNarrowPane, kInfoPane};
    m_statusBar->SetStatusWidths(kPaneCount, widths);
}

void CMainFrame::CreatePanes() {
    m_outer = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3D);
    m_inner = new wxSplitterWindow(m_outer, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3D);
    m_tree = new wxTreeCtrl(m_inner, IDC_PROJECT_TREE, wxDefaultPosition, wxDefaultSize,
                            wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    m_tree->AddRoot(wxString());
    m_tagView = new wxListCtrl(m_inner, IDC_TAG_VIEW, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    m_eventView = new CEventView(m_outer);
    m_outer->SetMinimumPaneSize(10);
    m_inner->SetMinimumPaneSize(10);
    const wxSize client = GetClientSize();
    m_inner->SplitVertically(m_tree, m_tagView, client.x / 3);
    m_outer->SplitHorizontally(m_inner, m_eventView, client.y * 3 / 4);
}

void CMainFrame::SetPaneText(int pane, const wxString& text) {
    if (pane != kPanePrompt) {
        int widths[kPaneCount];
        for (int i = 0; i < kPaneCount; ++i) {
            wxRect rect;
            m_statusBar->GetFieldRect(i, rect);
            widths[i] = i == kPanePrompt ? -1 : rect.width;
        }
        widths[pane] = m_statusBar->GetTextExtent(text).x + kPaneMargin;
        m_statusBar->SetStatusWidths(kPaneCount, widths);
    }
    m_statusBar->SetStatusText(text, pane);
}

wxString CMainFrame::MonitorModeText() const {
    const std::string mode = m_state.localMode ? LoadUiString(IDS_LOCAL_PC)
                                               : LoadUiString(IDS_REMOTE_GATEWAY) + " " + m_session.GatewayIP();
    return UiFormat(IDS_MONITOR_MODE, {mode});
}

void CMainFrame::ShowMonitorMode() {
    m_shownLocalMode = m_state.localMode ? 1 : 0;
    SetPaneText(kPaneMode, MonitorModeText());
}

void CMainFrame::ShowTagLimit() {
    m_shownTagLimit = m_state.tagLimit;
    SetPaneText(kPaneTagLimit, UiFormat(IDS_VALID_ITEMS, {std::to_string(m_state.tagLimit)}));
}

void CMainFrame::RefreshStatus() {
    if (m_shownLocalMode != (m_state.localMode ? 1 : 0)) ShowMonitorMode();
    if (m_shownTagCount != m_session.TagCount()) {
        m_shownTagCount = m_session.TagCount();
        SetPaneText(kPaneTagCount, UiFormat(IDS_TOTAL_ITEMS, {std::to_string(m_shownTagCount)}));
    }
    if (m_shownTagLimit != m_state.tagLimit) ShowTagLimit();
}

void CMainFrame::ApplyLanguage() {
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(BuildMainMenu());
    delete old;
    m_eventView->Relabel();
    SetPaneText(kPanePrompt, UiText(IDS_READY));
    m_shownLocalMode = m_shownTagCount = m_shownTagLimit = -1;
    RefreshStatus();
    SetPaneText(kPaneInfo, UiText(IDS_INFO_PANE));
}

bool CMainFrame::IsCommandEnabled(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(this);
    OnUpdateCommand(event);
    return !event.GetSetEnabled() || event.GetEnabled();
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
    const CommandContext context{m_state,
                                 m_session,
                                 m_eventView->LineCount() > 0,
                                 m_eventView->HasSelection(),
                                 m_eventView->ErrorsOnly(),
                                 FindFocus() == m_eventView};
    const CommandState state = RuleFor(event.GetId(), context);
    event.Enable(state.enabled);
    if (state.checked) event.Check(*state.checked);
}

void CMainFrame::OnMenu(wxCommandEvent& event) { RunCommand(event.GetId()); }

void CMainFrame::RunCommand(int id) {
    if (!IsCommandEnabled(id)) return;
    switch (id) {
        case ID_APP_EXIT:
            Close();
            break;
        case ID_APP_ABOUT: {
            CDlgAbout about(this, m_shell);
            about.ShowModal();
            break;
        }
        case ID_EDIT_COPY:
            m_eventView->CopySelected();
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
            EditRtuServer(id - ID_MODBUS_RTU1 + 1);
            break;
        case ID_LANGUAGE:
            ChooseLanguage();
            break;
        case ID_LOCAL_PC:
        case ID_REMOTE_GATEWAY:
            ToggleLocalMode(id == ID_LOCAL_PC);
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

void CMainFrame::EditTcpServer() {
    CDlgModbusTCP dialog(this, static_cast<unsigned>(m_session.Servers().tcpPort));
    if (dialog.ShowModal() != wxID_OK) return;
    m_session.Servers().tcpPort = static_cast<int>(dialog.Port());
    m_session.SetModified();
}

void CMainFrame::EditRtuServer(int number) {
    CDlgModbusRTU dialog(this, number, m_session.Servers().rtu, [](int) { return std::optional<std::string>(); });
    if (dialog.ShowModal() != wxID_OK) return;
    m_session.Servers().rtu[static_cast<std::size_t>(number - 1)] = dialog.Values();
    m_session.SetModified();
}

void CMainFrame::ChooseLanguage() {
    CDlgLanguage dialog(this);
    if (dialog.ShowModal() == wxID_OK) ApplyLanguage();
}

void CMainFrame::ToggleLocalMode(bool local) {
    m_state.localMode = local;
    WriteRegDword(kToolCompany, kToolApplication, "Setting", "LocalMode", local ? 1 : 0);
}

void CMainFrame::OpenHelp(const char* file) { m_shell.OpenFile(m_programFolder / "Help" / file); }

void CMainFrame::OnActivate(wxActivateEvent& event) {
    if (event.GetActive() && !m_started) {
        m_started = true;
        RestorePlacement(*this, *m_outer, *m_inner);
        LogEvent(kEventInfo, UiFormat(IDS_WEB_PORT_LOG, {std::to_string(WebPortOf(m_session.Servers().whichPort))})
                                 .utf8_string());
    }
    event.Skip();
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    RefreshStatus();
    event.Skip();
}

void CMainFrame::OnStatusDoubleClick(wxMouseEvent& event) {
    wxRect pane;
    if (m_statusBar->GetFieldRect(kPaneMode, pane) && pane.Contains(event.GetPosition()))
        ToggleLocalMode(!m_state.localMode);
    event.Skip();
}

void CMainFrame::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_TAB || event.HasModifiers()) {
        event.Skip();
        return;
    }
    // Tab cycles the focus: project tree, tag view, event view.
    wxWindow* focus = FindFocus();
    if (focus == m_tree)
        m_tagView->SetFocus();
    else if (focus == m_tagView)
        m_eventView->SetFocus();
    else if (focus == m_eventView)
        m_tree->SetFocus();
    else
        event.Skip();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    SavePlacement(*this, *m_outer, *m_inner);
    event.Skip();
}

}  // namespace velmora::tool
