/*
 * Ties the pages, the tray icon and the runtime together and decides when the window hides and
 * when it really closes. Requests from other threads are queued with CallAfter and run in the
 * event loop. Quitting sets m_quitting first and then closes the window, so OnClose goes on to
 * ShutDown instead of hiding. The log sink holds a pointer to the log page and must be cleared
 * before that page is destroyed.
 */
#include "dlg_main.h"

#include <wx/artprov.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/utils.h>

#include "common/run_log.h"
#include "control_ids.h"
#include "dlg_log.h"
#include "dlg_project.h"
#include "manager/shell_commands.h"
#include "run_time_control.h"
#include "run_time_strings.h"
#include "run_time_tray_icon.h"
#include "window_text.h"

namespace velmora {

CDlgMain::CDlgMain(IRunTimeControl& control, IBrowserLauncher& browser, std::filesystem::path programFolder)
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(640, 420)),
      m_control(control),
      m_programFolder(std::move(programFolder)) {
    SetIcon(wxArtProvider::GetIcon(wxART_EXECUTABLE_FILE, wxART_FRAME_ICON));
    m_tabs = new wxNotebook(this, IDC_TAB);
    // The callback relabels the log page too, which does not exist yet: the project page must not
    // call it from its constructor.
    m_project = new CDlgProject(m_tabs, control, browser, [this] { Relabel(); });
    m_log = new CDlgLog(m_tabs);
    m_tabs->AddPage(m_project, wxString(), true);
    m_tabs->AddPage(m_log, wxString());
    if (wxTaskBarIcon::IsAvailable()) m_tray = new CRunTimeTrayIcon(*this);
    Relabel();

    SetRunLogSink([log = m_log](int level, const std::string& text) { log->AddEntry(level, text); });
    Bind(wxEVT_CLOSE_WINDOW, &CDlgMain::OnClose, this);
    Bind(wxEVT_ICONIZE, &CDlgMain::OnIconize, this);
}

CDlgMain::~CDlgMain() {
    // Before the pages go: a line logged from now on is dropped.
    SetRunLogSink({});
    m_log->Close();
}

void CDlgMain::StartRunTime() { m_control.Start(); }

void CDlgMain::AskQuit() {
    if (m_quitting) return;
    wxMessageDialog question(this, WxResString(IDS_QUIT_QUESTION), WxResString(IDS_APP_TITLE),
                             wxYES_NO | wxICON_QUESTION);
    if (question.ShowModal() != wxID_NO) QuitNow();
}

void CDlgMain::QuitNow() {
    if (m_quitting) return;
    m_quitting = true;
    // The close waits for the event loop, so the handler that asked for it returns before the
    // window shuts down.
    CallAfter([this] { Close(true); });
}

void CDlgMain::PostWebCommand(int action) {
    CallAfter([this, action] { OnWebCommand(action); });
}

void CDlgMain::PostApplyNetwork() {
    CallAfter([] { ApplyPendingNetwork(); });
}

void CDlgMain::OnWebCommand(int action) {
    // A command queued before the quit may still arrive after it; it is dropped here.
    if (m_quitting) return;
    if (RunWebCommand(action, m_programFolder) == ShellNext::kQuit) {
        m_quitting = true;
        Close(true);
    }
}

void CDlgMain::Relabel() {
    const wxString title = WxResString(IDS_APP_TITLE);
    SetTitle(title);
    m_tabs->SetPageText(0, WxResString(IDS_SETTING_TAB));
    m_tabs->SetPageText(1, WxResString(IDS_LOG_TAB));
    m_project->Relabel();
    m_log->Relabel();
    if (m_tray) m_tray->Relabel();
}

void CDlgMain::OnClose(wxCloseEvent& event) {
    if (!m_quitting && event.CanVeto()) {
        event.Veto();
        if (!m_tray) {
            AskQuit();  // without a tray the window is the only way in: never hide it
            return;
        }
        // Minimising raises the iconize event, and OnIconize then hides the window, leaving the
        // tray icon.
        Iconize(true);
        wxBell();
        return;
    }
    ShutDown();
    Destroy();
}

void CDlgMain::OnIconize(wxIconizeEvent& event) {
    if (event.IsIconized() && m_tray) Hide();
    event.Skip();
}

void CDlgMain::ShutDown() {
    m_quitting = true;
    // The runtime stops while the sink is still set, so the lines it logs on the way down still
    // reach the log page.
    m_control.Stop();
    if (m_tray) {
        m_tray->RemoveIcon();
        m_tray->Destroy();
        // Relabel and OnIconize test this pointer, so it must not outlive the icon.
        m_tray = nullptr;
    }
    SetRunLogSink({});
    m_log->Close();
}

}  // namespace velmora
