/*
 * Sets up and tears down the user interface tests, and opens the main frame and sample projects
 * for them. SetUp makes the document, OpenFrame builds a frame on it, and TearDown removes the two
 * in reverse. Pane and WaitForLines use the frame, so OpenFrame has to come first.
 */
#include "ui_fixture.h"

#include <wx/app.h>

#include "app/ui_strings.h"
#include "common/language_table.h"
#include "common/profile_store.h"
#include "common/xml_document.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"
#include "tag/tag_types.h"
#include "support/wx_test_app.h"

namespace velmora::tool::testing {

using velmora::testing::PumpUntil;

void UiTest::SetUp() {
    // A failed toolkit check fails the test instead of waiting in a message box.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_string().c_str(), line) << cond << " " << msg;
    });
    // The language must be stored before the next line selects the stored one.
    WriteRegDword(kToolCompany, kToolApplication, "Setting", "Language", kLangEnglish);
    SelectStoredToolLanguage(std::filesystem::path(VELMORA_BIN_DIR) / "LangVelmora");
    m_doc = std::make_unique<CDoc>(services.ForDocument());
}

void UiTest::TearDown() {
    if (frame) {
        frame->Destroy();
        // Destroy only schedules the deletion of a top-level window. Events are pumped until the
        // weak reference clears, because the frame refers to the document released below.
        PumpUntil([this] { return !frame; });
    }
    ToolLanguage().SelectLanguage(kLangEnglish);
    m_doc.reset();
}

CMainFrame& UiTest::OpenFrame() {
    auto* opened = new CMainFrame(*m_doc, state, shell, programFolder);
    services.AttachFrame(opened);
    // A weak reference, as wx deletes the frame itself; it turns null if a test closes the frame.
    frame = opened;
    opened->Show();
    opened->ActivateFrame();
    opened->Raise();
    PumpUntil([opened] { return opened->IsShownOnScreen(); });
    wxTheApp->ProcessIdle();  // the status panes are filled at the first idle time
    return *opened;
}

std::unique_ptr<CProjectModel> UiTest::LoadProject(const std::filesystem::path& path) {
    auto model = std::make_unique<CProjectModel>();
    CXmlDocument doc;
    std::string error;
    // A failed parse is recorded, but a model is still returned.
    EXPECT_TRUE(ParseProjectFile(path, doc, error)) << error;
    LoadProjectXml(*model, doc);
    return model;
}

std::filesystem::path UiTest::WriteSampleProject(const std::string& name) {
    CProjectModel model;
    CChannelNode& channel = AddChannel(AddDriver(model, "Plant", "netmbap"), "Line");
    CDeviceNode& device = AddDevice(channel, "Pump", 1);
    AddTag(device, "Speed", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    AddTag(device, "Level", 3, "2", kTypeWord, kModbusHoldingRegisters, 2);
    AddTag(AddGroup(device, "Motor"), "Run", 3, "3", kTypeWord, kModbusHoldingRegisters, 3);
    AddVariable(model, "Count", kTypeWord, kModbusHoldingRegisters, 10);
    std::string error;
    // Reports a failed save without stopping, so the returned path may name no file.
    EXPECT_TRUE(SaveProjectFile(model, folder / name, error)) << error;
    return folder / name;
}

std::string UiTest::Pane(int pane) const { return frame->GetStatusBar()->GetStatusText(pane).utf8_string(); }

bool UiTest::WaitForLines(std::size_t count) {
    // Waits for exactly this count; a view that already holds more lines does not satisfy it.
    return PumpUntil([&] { return frame->EventView().LineCount() == count; });
}

}  // namespace velmora::tool::testing
