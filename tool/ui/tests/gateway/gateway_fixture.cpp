/*
 * Gives each gateway test a document with its links and, on request, a runtime process serving a
 * project that a second document wrote. StartRunTime keeps the served bytes for comparison and
 * points the links and the test's document at the process, so a test that skips it must set port
 * and address itself. What the runtime does to its host comes back through a file both sides know
 * by name.
 */
#include "gateway_fixture.h"

#include <wx/textctrl.h>

#include <fstream>

#include "projectfile/project_file.h"
#include "support/project_builder.h"
#include "tag/tag_item.h"

namespace velmora::tool::testing {

void GatewayTest::SetUp() {
    UiTest::SetUp();
    doc = &Doc();
    // The callbacks capture this and only count, so a test can check how often each was called.
    links = std::make_unique<CGatewayLinks>(CGatewayLinks{*doc, state, shell, [this] { ++monitorModeShown; },
                                                          [this] { ++tagLimitShown; }});
}

void GatewayTest::TearDown() {
    // The process and the links go first, while the document and the other base objects the links
    // were built from still exist.
    m_runtime.reset();
    links.reset();
    UiTest::TearDown();
}

void GatewayTest::BuildProject(CProjectModel& model) {
    model.Servers.Port = velmora::testing::PickFreePort();
    model.Settings.GatewayIP = "10.0.0.7";
    AddVariable(model, "Counter", kTypeWord, kModbusHoldingRegisters, 0, "7");
    AddVariable(model, "Level", kTypeFloat, kModbusHoldingRegisters, 0, "1.5");
    auto script = std::make_unique<CScriptItem>();
    script->JSName = "Count";
    script->Interval = 1000;
    script->Script = "SetTagValue(\"Counter\", 1);";
    model.Scripts().AddItem(std::move(script));
    events.Texts();  // the placing of the variables
}

bool GatewayTest::StartRunTime() {
    {
        // A document of its own, so that the test's document keeps its content.
        CDoc written(CDoc::Services{});
        BuildProject(written.Model());
        written.ClearTagHandles();
        written.LinkModbusRegisters();
        // Taken after the handles are cleared and the registers linked, so the bytes include the
        // result of both.
        runtimeProject = ProjectFileBytes(written.Model());
    }
    m_runtime = std::make_unique<velmora::testing::CRunTimeProcess>();
    m_runtime->WriteProject(runtimeProject);
    m_runtime->SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    m_runtime->SetRunTimeSetting("Host", "Recorder", (m_runtime->Folder() / "host-actions.txt").string());
    links->webPort = static_cast<uint16_t>(m_runtime->WebPort());
    doc->Model().Settings.GatewayIP = "127.0.0.1";
    const bool started = m_runtime->Start("Web server listening on port ");
    events.Texts();  // the project's linking lines
    return started;
}

std::vector<std::string> GatewayTest::HostActions() const {
    // Needs StartRunTime first. A file not yet written gives an empty list, which lets tests poll.
    std::ifstream in(m_runtime->Folder() / "host-actions.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string TextOf(wxWindow& window, int id) {
    wxWindow* control = window.FindWindow(id);
    if (auto* text = dynamic_cast<wxTextCtrl*>(control)) return text->GetValue().utf8_string();
    // Controls without editable text give their label; a missing one gives a marker that shows up
    // in the failed comparison.
    return control ? control->GetLabel().utf8_string() : std::string("<no control>");
}

void SetTextOf(wxWindow& window, int id, const std::string& text) {
    auto* control = dynamic_cast<wxTextCtrl*>(window.FindWindow(id));
    // Leaves only this function on failure; the calling test goes on.
    ASSERT_NE(control, nullptr) << id;
    control->SetValue(wxString::FromUTF8(text));
}

}  // namespace velmora::tool::testing
