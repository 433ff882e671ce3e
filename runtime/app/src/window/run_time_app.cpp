/*
 * Hands a CRunTimeApp to wxWidgets, whose wxEntry calls OnInit, runs the event loop and then calls
 * OnExit. OnInit goes from the instance check over the optional administrator step to the host and
 * the main window, and a failure in the first two ends the program before either exists. Host and
 * window know each other, so OnExit detaches the shell before it frees the host.
 */
#include "run_time_app.h"

#include <signal.h>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <memory>

#include "browser_launcher.h"
#include "common/file_ops.h"
#include "common/profile_store.h"
#include "dlg_main.h"
#include "first_administrator.h"
#include "program_options.h"
#include "run_time_host.h"
#include "single_instance.h"

namespace velmora {
namespace {

class CRunTimeApp : public wxApp {
public:
    CRunTimeApp(bool silent, bool setAdministrator) : m_silent(silent), m_setAdministrator(setAdministrator) {}

    bool OnInit() override {
        m_instance = std::make_unique<CSingleInstance>(RunTimeInstanceLockFile());
        if (!m_instance->IsFirst()) {
            if (!m_silent) {
                wxMessageBox(wxString::FromUTF8(SecondInstanceMessage()), "VelmoraRunTime", wxOK | wxICON_WARNING);
            }
            return false;
        }
        if (m_setAdministrator && !SetFirstAdministrator()) return false;
        m_host = std::make_unique<CRunTimeHost>();
        m_main = new CDlgMain(*m_host, m_browser, ProgramFolder());
        // The window needs the host to be built, so the host gets its shell only now.
        m_host->SetShell(m_main);
        SetSignalHandler(SIGTERM, &CRunTimeApp::OnQuitSignal);
        SetSignalHandler(SIGINT, &CRunTimeApp::OnQuitSignal);
        m_main->Show();
        if (m_silent) m_main->Iconize(true);
        m_main->StartRunTime();
        return true;
    }

    int OnExit() override {
        m_main = nullptr;
        if (m_host) m_host->SetShell(nullptr);
        m_host.reset();
        return wxApp::OnExit();
    }

private:
    // wxWidgets calls this from the event loop, not inside the signal itself, so it may work on
    // the window.
    static void OnQuitSignal(int) {
        auto* app = static_cast<CRunTimeApp*>(wxTheApp);
        if (app->m_main) app->m_main->QuitNow();
    }

    const bool m_silent;
    const bool m_setAdministrator;
    std::unique_ptr<CSingleInstance> m_instance;
    CDefaultBrowser m_browser;
    std::unique_ptr<CRunTimeHost> m_host;
    CDlgMain* m_main = nullptr;
};

}  // namespace

int RunWindow(int argc, char** argv) {
    wxApp::SetInstance(new CRunTimeApp(IsSilent(argc, argv), HasAdminPasswordOption(argc, argv)));
    return wxEntry(argc, argv) == 0 ? 0 : 1;
}

}  // namespace velmora
