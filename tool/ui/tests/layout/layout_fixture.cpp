/*
 * Builds a small project, a parent frame and a window manager for each layout test, then shows
 * windows and records what they display. Look() waits until a window stands still, keeps its texts
 * and, when a screenshot name is set, checks its layout as well. Untranslated() compares two such
 * lists of texts, leaving out names that are the same in any language. The script editor is made
 * on first use and dropped when the language changes, so a reference to it must not be kept across
 * UseLanguage().
 */
#include "layout_fixture.h"

#include <gmock/gmock.h>
#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include <set>

#include "app/ui_strings.h"
#include "common/language_resources.h"
#include "nodes/driver_node.h"
#include "support/runtime_process.h"
#include "support/project_builder.h"
#include "support/window_layout.h"
#include "support/wx_test_app.h"
#include "tag/tag_types.h"

namespace velmora::tool::testing {

using namespace std::chrono_literals;

void LayoutTest::SetUp() {
    UiTest::SetUp();
    // Started before the first window is made, so that it places and frames each of them.
    m_windowManager = std::make_unique<velmora::testing::CWindowManager>();
    ASSERT_TRUE(m_windowManager->Running()) << "openbox did not start";
    CProjectModel& model = Doc().Model();
    m_netDriver = &AddDriver(model, "Plant", "dgrammbap");
    m_channel = &AddChannel(*m_netDriver, "Line");
    m_device = &AddDevice(*m_channel, "Pump", 1);
    m_tag = &AddTag(*m_device, "Speed", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    AddTag(AddGroup(*m_device, "Motor"), "Run", 3, "3", kTypeWord, kModbusHoldingRegisters, 3);
    m_serialDriver = &AddDriver(model, "Field", "serialframe");
    AddVariable(model, "Count", kTypeWord, kModbusHoldingRegisters, 10);
    model.Settings.GatewayIP = "127.0.0.1";
    m_links = std::make_unique<CGatewayLinks>(CGatewayLinks{Doc(), state, shell, [] {}, [] {}});
    // A free port has no listener, so a dialog that asks the gateway gets no answer.
    m_links->webPort = static_cast<uint16_t>(velmora::testing::PickFreePort());
    m_parent = new wxFrame(nullptr, wxID_ANY, "layout");
}

void LayoutTest::TearDown() {
    // The editor is a child of m_parent, which deletes its children. It must go first, or it would
    // be deleted twice.
    m_editor.reset();
    // Null when SetUp() stopped at its ASSERT, since TearDown() runs even then.
    if (m_parent) m_parent->Destroy();
    m_links.reset();
    m_windowManager.reset();
    UiTest::TearDown();
}

CDlgJavaScript& LayoutTest::Editor() {
    if (!m_editor) m_editor = std::make_unique<CDlgJavaScript>(m_parent, Doc(), VELMORA_BIN_DIR);
    return *m_editor;
}

void LayoutTest::UseLanguage(uint16_t language) {
    SelectAndStoreToolLanguage(language);
    m_editor.reset();  // made again in the language, as the tool makes it
}

void LayoutTest::Look(wxTopLevelWindow& window, int page) {
    window.Show();
    ASSERT_TRUE(velmora::testing::PumpUntil([&] { return window.IsShownOnScreen(); }));
    if (page >= 0) {
        auto* sheet = dynamic_cast<wxPropertySheetDialog*>(&window);
        ASSERT_NE(sheet, nullptr);
        sheet->GetBookCtrl()->SetSelection(static_cast<std::size_t>(page));
    }
    // Placed and framed by the window manager: the same place and size for 300 ms.
    wxRect shownAt = window.GetScreenRect();
    // Three equal rounds in a row end the loop; a move sets the count back to 0, so a window that
    // moves in round 2 needs three more. After 50 rounds, about 5 seconds, the look goes on
    // regardless.
    for (int still = 0, round = 0; still < 3 && round < 50; ++round) {
        velmora::testing::PumpFor(100ms);
        still = window.GetScreenRect() == shownAt ? still + 1 : 0;
        shownAt = window.GetScreenRect();
    }
    m_texts = velmora::testing::ShownTexts(window);
    if (!m_screenshot.empty()) {
        const std::vector<std::string> faults = velmora::testing::LayoutFaults(window);
        // Saved before the expectation, so a failed layout has its picture too.
        velmora::testing::SaveScreenshot(window, m_screenshot);
        EXPECT_THAT(faults, ::testing::IsEmpty()) << m_screenshot;
    }
    window.Hide();
    // Reached only when no ASSERT above has returned, which is what Looked() reports.
    m_looked = true;
}

std::vector<std::string> LayoutTest::Untranslated(const std::vector<std::string>& english,
                                                  const std::vector<std::string>& chinese) {
    std::set<std::string> names{"Velmora", "Modbus", "TCP", "RTU", "COM", "IP", "DNS", "PC", "JS", "JavaScript",
                                "Excel", "EXCEL", "CSV", "ASCII", "ActiveAsync", "Ping", "Unicode", "ms", "K", "Ctrl",
                                "Del", "RTS", "CTS", "Tessaly", "am", "pm", "AM", "PM", kPingOutput,
                                "if", "else", "switch", "while", "for", "var"};
    for (const char* plugin : {"dgrammbap", "dgramframe", "dgramtext", "netframe", "netmbap", "nettext",
                               "serialframe", "serialtext"})
        names.insert(plugin);
    // Register names come from the drivers themselves, so a new register needs no entry here.
    for (const CDriverNode* driver : {m_netDriver, m_serialDriver}) {
        for (const CRegisterDef& def : driver->Registers()) names.insert(def.RegName);
    }
    // The project's names, and the status tag's description the device got when it was made.
    for (const char* name : {"Plant", "Line", "Pump", "Speed", "Motor", "Run", "Field", "Count", "Level", "CommStatus",
                             "Device Communication Status"})
        names.insert(name);
    // Editor() makes the editor again if UseLanguage() has just dropped it.
    for (const ScriptFunctionRecord& function : Editor().Catalogue().Functions()) names.insert(function.method);
    for (uint16_t language : ToolLanguage().ListLanguages()) names.insert(LanguageDisplayName(language));
    return velmora::testing::UntranslatedTexts(english, chinese, names);
}

}  // namespace velmora::tool::testing
