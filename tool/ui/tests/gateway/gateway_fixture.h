#pragma once
// The gateway dialogs against the real runtime on loopback: it serves a
// project the tool wrote, answers the administration calls and records what
// it would have done to the host. The tool side is a document, the links of
// the gateway dialogs and an event log capture, on a private profile.
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_ids.h"
#include "document/doc.h"
#include "gateway/gateway_links.h"
#include "support/event_capture.h"
#include "support/runtime_process.h"
#include "ui_fixture.h"

namespace velmora::tool::testing {

class GatewayTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the runtime with a project the tool wrote; false when it did not start.
    bool StartRunTime();
    // Lines the runtime's host recorded.
    std::vector<std::string> HostActions() const;
    // The runtime's program folder.
    std::filesystem::path RunTimeFolder() const { return m_runtime->Folder(); }
    // A small project: two variables and a script.
    void BuildProject(CProjectModel& model);

    CDoc* doc = nullptr;  // the fixture's document
    std::unique_ptr<CGatewayLinks> links;
    EventCapture events;
    std::string runtimeProject;  // the bytes the runtime serves
    int monitorModeShown = 0;
    int tagLimitShown = 0;

private:
    std::unique_ptr<velmora::testing::CRunTimeProcess> m_runtime;
};

// The text of a control found by id in a window.
std::string TextOf(wxWindow& window, int id);
void SetTextOf(wxWindow& window, int id, const std::string& text);

}  // namespace velmora::tool::testing
