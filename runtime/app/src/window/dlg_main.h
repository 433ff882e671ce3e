#pragma once
// The runtime's main window: the project and log pages, the tray icon, the quit
// path, and the web commands, which run here on the user-interface thread.
#include <wx/frame.h>

#include <filesystem>
#include <string_view>

#include "manager/run_time_shell.h"

class wxNotebook;

namespace velmora {

class CDlgLog;
class CDlgProject;
class CRunTimeTrayIcon;
class IBrowserLauncher;
class IRunTimeControl;

class CDlgMain : public wxFrame, public IRunTimeShell {
public:
    // Receives the runtime's log lines from now until it is destroyed.
    CDlgMain(IRunTimeControl& control, IBrowserLauncher& browser, std::filesystem::path programFolder);
    ~CDlgMain() override;

    // Starts the runtime (Start-up, and the project page's new project).
    void StartRunTime();
    // The tray's Quit: asks, then quits unless the answer is No.
    void AskQuit();
    // Quits without asking.
    void QuitNow();
    bool IsQuitting() const { return m_quitting; }
    bool HasTrayIcon() const { return m_tray != nullptr; }

    // Any thread: carried out on the user-interface thread.
    void PostWebCommand(int action) override;
    void PostApplyNetwork() override;

    wxNotebook& Tabs() { return *m_tabs; }
    CDlgLog& LogPage() { return *m_log; }
    CDlgProject& ProjectPage() { return *m_project; }

private:
    void Relabel();
    void OnClose(wxCloseEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnWebCommand(int action);
    // The quit path: the runtime stops (web server thread first), the tray icon
    // goes, and log lines are dropped from then on.
    void ShutDown();

    IRunTimeControl& m_control;
    const std::filesystem::path m_programFolder;
    wxNotebook* m_tabs;
    CDlgProject* m_project;
    CDlgLog* m_log;
    CRunTimeTrayIcon* m_tray = nullptr;
    bool m_quitting = false;
};

}  // namespace velmora
