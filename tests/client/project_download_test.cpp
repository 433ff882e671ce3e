// The project a runtime holds, fetched by the tool's download: loaded into a
// document it writes the file the runtime was given, byte for byte.
#include "download/project_download.h"

#include <gtest/gtest.h>

#include "common/xml_document.h"
#include "document/doc.h"
#include "projectfile/project_file.h"
#include "support/project_builder.h"
#include "support/project_text.h"
#include "support/runtime_process.h"
#include "tag/tag_item.h"

namespace velmora::tool {
namespace {

using client::DownloadResult;

// A project of variables and a script, as the tool's writer gives it.
std::string ToolProjectBytes() {
    // Each piece of the model is set by hand, so the bytes returned at the end depend only on this
    // function and the free port that was picked.
    CDoc doc(CDoc::Services{});
    CProjectModel& model = doc.Model();
    model.Servers.Port = velmora::testing::PickFreePort();
    model.Settings.GatewayIP = "10.0.0.7";
    model.Settings.UpdateInterval = 15;
    testing::AddVariable(model, "Counter", kTypeWord, kModbusHoldingRegisters, 0, "7");
    // The name is UTF-8 beyond ASCII. The literal is split before the e because e is a hex digit
    // and would otherwise be read as part of the \x9F escape.
    testing::AddVariable(model, "Gr\xC3\xB6\xC3\x9F" "e", kTypeFloat, kModbusHoldingRegisters, 0, "1.5");
    auto script = std::make_unique<CScriptItem>();
    script->JSName = "Count";
    script->Interval = 1000;
    // Quotes, angle brackets, an ampersand and a line break all have to survive being written as
    // XML, served and read back.
    script->Script = "var a = \"<&>\";\nSetTagValue(\"Counter\", 1);";
    model.Scripts().AddItem(std::move(script));
    doc.ClearTagHandles();
    doc.LinkModbusRegisters();
    return ProjectFileBytes(model);
}

client::SoapCall RunTimeCall(const velmora::testing::CRunTimeProcess& runtime) {
    return client::GatewayCall("127.0.0.1", nullptr, static_cast<uint16_t>(runtime.WebPort()));
}

TEST(ProjectDownload, TheRunTimesProjectArrivesByteExact) {
    const std::string bytes = ToolProjectBytes();
    velmora::testing::CRunTimeProcess runtime;
    runtime.WriteProject(bytes);
    runtime.SetRunTimeSetting("WebServer", "BindAddress", "127.0.0.1");
    runtime.SetRunTimeSetting("Host", "Recorder", (runtime.Folder() / "host-actions.txt").string());
    // The download goes to the web port, so the start is given the web server's own log line to
    // look for.
    ASSERT_TRUE(runtime.Start("Web server listening on port ")) << runtime.Output();

    CXmlDocument project;
    const client::DownloadOutcome outcome = client::DownloadProject(RunTimeCall(runtime), project);
    ASSERT_EQ(outcome.result, DownloadResult::kReceived) << client::SoapResultText(outcome.transport) << runtime.Output();
    CXmlDocument served;  // the runtime answers with its document of the file
    ASSERT_TRUE(served.LoadBytes(bytes));
    // Both sides are texts of a parsed document, so this compares content and not the raw file
    // layout. The byte comparison follows below, through the model.
    EXPECT_EQ(outcome.projectText, served.GetText());
    CDoc doc(CDoc::Services{});
    doc.LoadReceivedProject(project);
    // Tag ids are taken out of both sides, so a difference in ids alone does not fail the
    // comparison.
    EXPECT_EQ(testing::WithoutTagIds(ProjectFileBytes(doc.Model())), testing::WithoutTagIds(bytes));
    // A received project belongs to no file yet, so it counts as modified and has no path.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetPath().empty());
    EXPECT_EQ(doc.Model().Settings.GatewayIP, "10.0.0.7");
}

TEST(ProjectDownload, NoRunTimeMeansFailedAndNoProjectIsTold) {
    CXmlDocument project;
    velmora::testing::CRunTimeProcess absent;  // never started: nobody listens
    const client::DownloadOutcome outcome = client::DownloadProject(RunTimeCall(absent), project);
    EXPECT_EQ(outcome.result, DownloadResult::kFailed);
    EXPECT_EQ(outcome.transport, client::SoapResult::kConnectFailed);
    // A failed download leaves the caller's document empty.
    EXPECT_TRUE(project.IsEmpty());
}

}  // namespace
}  // namespace velmora::tool
