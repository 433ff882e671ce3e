#pragma once
// The runtime's main window in-process, with a recording runtime and browser, a
// private profile and the built language catalogs.
#include <gtest/gtest.h>

#include <wx/weakref.h>

#include <mutex>
#include <string>
#include <vector>

#include "run_time_control.h"
#include "support/host_action_test.h"
#include "temp_config_home.h"
#include "window/browser_launcher.h"
#include "window/dlg_main.h"

namespace velmora::testing {

class CRecordingControl : public IRunTimeControl {
public:
    void Start() override { Record("Start"); }
    void Stop() override { Record("Stop"); }
    int WebPort() const override { return 18081; }
    std::vector<std::string> Calls() const {
        std::lock_guard guard(m_lock);
        return m_calls;
    }

private:
    void Record(const char* call) {
        std::lock_guard guard(m_lock);
        m_calls.push_back(call);
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
};

class CRecordingBrowser : public IBrowserLauncher {
public:
    bool Open(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> urls;
};

// The program folder is `folder`; the host is the recording one.
class WindowTest : public HostActionTest {
protected:
    void SetUp() override;
    // Quits a window that is still open.
    void TearDown() override;

    // Opens the main window as the program does and starts the (recording) runtime.
    CDlgMain& Open(IRunTimeControl& control);
    CDlgMain& Open() { return Open(control); }
    // The window is gone (it destroys itself on quitting).
    bool Closed() const { return !m_main; }
    // Quits the open window, if any, and waits until it is gone.
    void QuitOpenWindow();
    // The texts of a column of the log list, top to bottom.
    std::vector<std::string> LogColumn(int column) const;
    long LogRows() const;

    TempConfigHome home;
    CRecordingControl control;
    CRecordingBrowser browser;

private:
    wxWeakRef<CDlgMain> m_main;
};

}  // namespace velmora::testing
