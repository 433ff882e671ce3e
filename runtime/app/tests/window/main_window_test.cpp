// The runtime's main window driven by control id: pages, log lines from other
// threads, the errors-only filter, the row cap, the language switch, the web
// link, and the quit path from the question and from a web command.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "common/profile_store.h"
#include "common/run_log.h"
#include "support/wx_test_app.h"
#include "window/control_ids.h"
#include "window/dlg_log.h"
#include "window/dlg_project.h"
#include "window_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Throws when the id is missing or belongs to another kind of control, so a test ends there with
// the id in the message and not on a null pointer.
template <typename Control>
Control& Find(wxWindow& page, int id) {
    auto* control = dynamic_cast<Control*>(page.FindWindow(id));
    if (!control) throw std::runtime_error("no control " + std::to_string(id));
    return *control;
}

std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

// Sends the button event straight to its handlers without a mouse. They have run when this
// returns, so the outcome can be checked at once.
void Click(wxWindow& page, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(&Find<wxButton>(page, id));
    Find<wxButton>(page, id).ProcessWindowEvent(click);
}

TEST_F(WindowTest, OpensOnTheProjectPageAndStartsTheRuntime) {
    CDlgMain& main = Open();
    EXPECT_EQ(control.Calls(), std::vector<std::string>{"Start"});
    EXPECT_EQ(Text(main.GetTitle()), "VelmoraRunTime");
    ASSERT_EQ(main.Tabs().GetId(), IDC_TAB);
    EXPECT_EQ(Text(main.Tabs().GetPageText(0)), "Settting");
    EXPECT_EQ(Text(main.Tabs().GetPageText(1)), "Log");
    EXPECT_EQ(main.Tabs().GetSelection(), 0);
    wxWindow& project = main.ProjectPage();
    EXPECT_EQ(Text(Find<wxTextCtrl>(project, IDC_PROJECT_PATH).GetValue()), "/srv/projects/plant.zvp");
    EXPECT_EQ(Text(Find<wxStaticText>(project, IDC_PROJECT_LABEL).GetLabel()), "Project:");
    EXPECT_EQ(Text(Find<wxButton>(project, IDC_OPEN_WEB).GetLabel()), "Open Web...");
    EXPECT_EQ(Text(Find<wxStaticText>(project, IDC_BUILD_TEXT).GetLabel()).rfind("Build:", 0), 0u);
    wxComboBox& languages = Find<wxComboBox>(project, IDC_LANGUAGE);
    ASSERT_EQ(languages.GetCount(), 2u);  // English and the shipped Chinese catalog
    EXPECT_EQ(languages.GetSelection(), 0);
    EXPECT_FALSE(main.HasTrayIcon());  // Xvfb has no notification area
    SaveScreenshot(main, "runtime_window_project_page");
}

// Four threads log 50 lines each, 200 in all, and the last line of each is an error.
TEST_F(WindowTest, LogLinesFromOtherThreadsAppearAfterATick) {
    CDlgMain& main = Open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) LogRunEvent(i == 49 ? kLogError : kLogInfo, "thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    // The list is filled from the window's event loop, so nothing shows until the test pumps it.
    ASSERT_TRUE(PumpUntil([&] { return LogRows() == 200; })) << LogRows();
    const auto texts = LogColumn(2);
    for (int t = 0; t < 4; ++t) {
        const std::string last = "thread " + std::to_string(t) + " line 49";
        const auto row = std::find(texts.begin(), texts.end(), last) - texts.begin();
        // Threads interleave, so the row is searched for; a missing line gives 200, one past the
        // last row.
        ASSERT_LT(row, 200) << last;
        wxListItem item;
        item.SetId(row);
        // GetItem fills in only the fields the mask names.
        item.SetMask(wxLIST_MASK_IMAGE);
        main.LogPage().List().GetItem(item);
        EXPECT_EQ(item.GetImage(), 1) << "errors show the error image";
    }
    EXPECT_NE(LogColumn(0)[0].find('/'), std::string::npos) << "the runtime's date separator";
    EXPECT_NE(LogColumn(1)[0].find(':'), std::string::npos);
    main.Tabs().SetSelection(1);
    SaveScreenshot(main, "runtime_window_log_page");
}

TEST_F(WindowTest, ErrorsOnlyKeepsInformationOut) {
    WriteRegDword(kRunTimeCompany, kRunTimeApplication, "Event", "Log Errors Only", 1);
    Open();
    LogRunEvent(kLogInfo, "information");
    LogRunEvent(kLogError, "failure");
    ASSERT_TRUE(PumpUntil([&] { return LogRows() == 1; }));
    // One row can also be seen before a wrongly kept line arrives, so the window runs a little
    // longer before the check.
    PumpFor(250ms);
    EXPECT_EQ(LogColumn(2), std::vector<std::string>{"failure"});
}

TEST_F(WindowTest, ALargeBatchShowsTheLast1024AfterOneTick) {
    Open();
    for (int i = 0; i < 1500; ++i) LogRunEvent(kLogInfo, "line " + std::to_string(i));
    ASSERT_TRUE(PumpUntil([&] { return LogRows() > 0; }));
    // Checked as soon as any row shows, so the lines must have come in one batch.
    EXPECT_EQ(LogRows(), 1024);
    const auto texts = LogColumn(2);
    EXPECT_EQ(texts.front(), "line 476");
    EXPECT_EQ(texts.back(), "line 1499");
}

TEST_F(WindowTest, EventColumnWidthIsKeptInTheProfile) {
    WriteRegDword(kRunTimeCompany, kRunTimeApplication, "Event", "EventWidth", 150);  // below the minimum
    CDlgMain& main = Open();
    wxListCtrl& list = main.LogPage().List();
    // The stored 150 is raised to the minimum of 200.
    EXPECT_EQ(list.GetColumnWidth(2), 200);
    list.SetColumnWidth(2, 333);
    main.QuitNow();
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
    // The width has reached the profile by the time the window is gone. The fallbacks 0 and 9
    // differ from the expected values, so a value that was never stored fails the check.
    EXPECT_EQ(ReadRunTimeDword("Event", "EventWidth", 0), 333u);
    EXPECT_EQ(ReadRunTimeDword("Event", "Log Errors Only", 9), 0u);
}

TEST_F(WindowTest, ChoosingChineseRelabelsTheWindowAndIsStored) {
    CDlgMain& main = Open();
    wxWindow& project = main.ProjectPage();
    wxComboBox& languages = Find<wxComboBox>(project, IDC_LANGUAGE);
    // SetSelection raises no event, so the test sends the one a user's choice would raise.
    languages.SetSelection(1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, IDC_LANGUAGE);
    chosen.SetEventObject(&languages);
    chosen.SetInt(1);
    languages.ProcessWindowEvent(chosen);

    // 2052 is the Windows language id of Simplified Chinese; it is read from the tool's profile,
    // not the runtime's.
    EXPECT_EQ(ReadRegDword(kToolCompany, kToolApplication, "Setting", "Language", 0), 2052u);
    EXPECT_EQ(Text(main.Tabs().GetPageText(0)), "设置");
    EXPECT_EQ(Text(main.Tabs().GetPageText(1)), "日志");
    EXPECT_EQ(Text(Find<wxStaticText>(project, IDC_LANGUAGE_LABEL).GetLabel()), "语言：");
    EXPECT_EQ(Text(Find<wxButton>(project, IDC_OPEN_WEB).GetLabel()), "打开网页...");
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    main.LogPage().List().GetColumn(2, column);
    EXPECT_EQ(Text(column.GetText()), "事件");
    SaveScreenshot(main, "runtime_window_chinese");
}

TEST_F(WindowTest, OpenWebAsksTheBrowserForTheLoopbackWebPort) {
    CDlgMain& main = Open();
    Click(main.ProjectPage(), IDC_OPEN_WEB);
    EXPECT_EQ(browser.urls, std::vector<std::string>{"http://127.0.0.1:18081"});
}

TEST_F(WindowTest, AChosenProjectIsStoredAndRestartsTheRuntime) {
    CDlgMain& main = Open();
    // wxTEST_DIALOG answers the expected dialog in place of a user, and fails the test if it does
    // not appear.
    wxTEST_DIALOG(Click(main.ProjectPage(), IDC_BROWSE),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8((folder / "other.zvp").string()), wxID_CANCEL));
    EXPECT_EQ(control.Calls(), std::vector<std::string>{"Start"}) << "a cancelled choice restarts nothing";

    const std::string chosen = (folder / "other.zvp").string();
    // Called directly, so no dialog is needed. The runtime is restarted by a second Start with no
    // Stop before it.
    main.ProjectPage().UseProject(chosen);
    EXPECT_EQ(Text(Find<wxTextCtrl>(main.ProjectPage(), IDC_PROJECT_PATH).GetValue()), chosen);
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Recent File List", "File1", ""), chosen);
    EXPECT_EQ(control.Calls(), (std::vector<std::string>{"Start", "Start"}));

    main.ProjectPage().UseProject("");
    EXPECT_EQ(ReadRegString(kToolCompany, kToolApplication, "Recent File List", "File1", ""), chosen);
    EXPECT_EQ(control.Calls().size(), 2u);
}

TEST_F(WindowTest, QuitAfterYesStopsTheRuntimeAndEndsTheWindow) {
    CDlgMain& main = Open();
    wxTEST_DIALOG(main.AskQuit(), wxExpectModal<wxMessageDialog>(wxID_NO));
    // Gives a quit that should not have begun the time to finish, so that Closed would show it.
    PumpFor(200ms);
    EXPECT_FALSE(Closed());
    EXPECT_EQ(control.Calls(), std::vector<std::string>{"Start"});

    wxTEST_DIALOG(main.AskQuit(), wxExpectModal<wxMessageDialog>(wxID_YES));
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
    EXPECT_EQ(control.Calls(), (std::vector<std::string>{"Start", "Stop"}));
    LogRunEvent(kLogError, "after the window");  // dropped, nothing to write into
}

TEST_F(WindowTest, CloseBoxWithoutATrayAsksInsteadOfHiding) {
    CDlgMain& main = Open();
    // Under Xvfb there is no tray icon to bring a hidden window back, so the close box has to ask.
    wxTEST_DIALOG(main.Close(), wxExpectModal<wxMessageDialog>(wxID_NO));
    PumpFor(200ms);
    ASSERT_FALSE(Closed());
    EXPECT_TRUE(main.IsShown());
    EXPECT_FALSE(main.IsIconized());
}

TEST_F(WindowTest, WebCommandsFromAnotherThreadRunHereAndQuitTheSameWay) {
    std::ofstream(folder / "Accepter.xml") << "active";
    CDlgMain& main = Open();
    IRunTimeShell& shell = main;
    std::thread web([&] {
        // Command 6 must come first: it puts Accepter.xml into www, where command 3 looks for it.
        // Without it there, command 3 keeps the program running.
        shell.PostWebCommand(6);
        shell.PostWebCommand(3);  // www/Accepter.xml now exists: copied back, then quit
    });
    // Joining before any pumping works only because posting does not wait for the window's thread;
    // otherwise both would hang here.
    web.join();
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
    EXPECT_EQ(control.Calls(), (std::vector<std::string>{"Start", "Stop"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "www" / "Accepter.xml"));
}

TEST_F(WindowTest, LinesLoggedWhileTheWindowGoesAwayAreDropped) {
    CDlgMain& main = Open();
    std::atomic<bool> logging{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (logging) LogRunEvent(kLogError, "busy");
        });
    }
    PumpFor(150ms);
    main.QuitNow();
    // Kept for after the join: a failed ASSERT here would return while the threads still run, and
    // destroying a std::thread that was not joined ends the whole program.
    const bool closed = PumpUntil([&] { return Closed(); });
    // The window is gone by now if all went well, and the threads log on for 50 ms more.
    PumpFor(50ms);
    logging = false;
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace velmora::testing
