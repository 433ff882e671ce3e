/*
 * Opens the main window inside the test process and reads its log list back. SetUp stores a
 * language and a recent project before any window is built, Open keeps the window in a weak
 * reference, and TearDown quits it before the base class's TearDown runs. Nothing here deletes the
 * window, as it destroys itself on quitting.
 */
#include "window_fixture.h"

#include <wx/listctrl.h>

#include "common/language_table.h"
#include "common/profile_store.h"
#include "run_time_strings.h"
#include "support/wx_test_app.h"
#include "window/dlg_log.h"

namespace velmora::testing {

void WindowTest::SetUp() {
    HostActionTest::SetUp();
    WriteRegDword(kToolCompany, kToolApplication, "Setting", "Language", kLangEnglish);
    WriteRegString(kToolCompany, kToolApplication, "Recent File List", "File1", "/srv/projects/plant.zvp");
    // Reads the language stored above, so it has to come after it.
    SelectStoredLanguage(std::filesystem::path(VELMORA_BIN_DIR) / "LangRunTime");
}

void WindowTest::TearDown() {
    QuitOpenWindow();
    RunTimeLanguage().SelectLanguage(kLangEnglish);
    HostActionTest::TearDown();
}

void WindowTest::QuitOpenWindow() {
    // The weak reference is null once the window is destroyed, so a second call does nothing.
    if (!m_main) return;
    m_main->QuitNow();
    PumpUntil([this] { return Closed(); });
}

CDlgMain& WindowTest::Open(IRunTimeControl& runtime) {
    auto* main = new CDlgMain(runtime, browser, folder);
    m_main = main;
    main->Show();
    main->StartRunTime();
    PumpUntil([main] { return main->IsShownOnScreen(); });
    return *main;
}

std::vector<std::string> WindowTest::LogColumn(int column) const {
    std::vector<std::string> texts;
    wxListCtrl& list = m_main->LogPage().List();
    for (long row = 0; row < list.GetItemCount(); ++row) texts.emplace_back(list.GetItemText(row, column).utf8_str());
    return texts;
}

long WindowTest::LogRows() const { return m_main->LogPage().List().GetItemCount(); }

}  // namespace velmora::testing
