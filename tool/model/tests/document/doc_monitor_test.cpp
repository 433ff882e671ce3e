/*
 * Starts and stops monitoring on a document whose views, prompts, stop command and runtime are
 * fakes, then reads back what those fakes recorded. In local mode a start saves the project and
 * restarts the runtime, and a stop sends one stop command; in remote mode neither reaches the
 * runtime. The document keeps pointers to the fakes, so one fixture object carries all the state
 * of a test.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/doc.h"
#include "document/doc_fakes.h"
#include "support/project_builder.h"
#include "support/protocol_folder.h"
#include "support/temp_folder.h"
#include "tag/tag_item.h"
#include "temp_config_home.h"

namespace velmora::tool {
namespace {

using namespace testing;

class DocMonitorTest : public ::testing::Test {
protected:
    // The second service, the dialogs, stays null because nothing here creates a node. The other
    // pointers refer to members declared before doc, so they are built before it and destroyed
    // after it.
    DocMonitorTest() : doc(CDoc::Services{&views, nullptr, &prompts, &stop, &runtime}) {}

    velmora::testing::TempConfigHome profile;
    ProtocolFolder shipped;
    TempFolder folder;
    FakeViews views;
    FakePrompts prompts;
    FakeStopCommand stop;
    FakeLocalRunTime runtime;
    CDoc doc;
};

TEST_F(DocMonitorTest, LocalMonitoringSavesTwiceRestartsAndStopsTheRuntime) {
    doc.SetLocalMode(true);
    doc.Model().Servers.WhichPort = 1;
    CDriverNode& driver = AddDriver(doc.Model(), "D1", "netmbap");
    CChannelNode& channel = AddChannel(driver, "C1");
    CTagItem& tag = AddTag(AddDevice(channel, "Dev1", 1), "T", 3, "1", kTypeWord, kModbusHoldingRegisters, 1);
    // The document has no file yet, so the first save must ask for a path and gets this one.
    prompts.savePath = folder / "p.zvp";
    views.titles.clear();

    doc.StartMonitor();
    EXPECT_EQ(runtime.restarts, 1);
    EXPECT_EQ(prompts.pathsAsked, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "p.zvp"));
    // The star marks unsaved changes. It appears and goes once as Untitled and once as p.zvp, the
    // trace of two saves; pathsAsked stays 1 because the second save already knows its path.
    EXPECT_EQ(views.titles, (std::vector<std::string>{"Untitled *", "Untitled", "p.zvp", "p.zvp *", "p.zvp"}));
    EXPECT_TRUE(doc.IsMonitoring());
    EXPECT_EQ(channel.Monitored, 1);
    EXPECT_EQ(views.Hints().back(), kHintMonitoringChanged);

    // A good quality goes in first, so the uncertain one read below can only come from
    // StopMonitor.
    tag.SetValue("3", kToolQualityGood, "10:00:00");
    doc.StopMonitor();
    EXPECT_FALSE(doc.IsMonitoring());
    EXPECT_EQ(channel.Monitored, 0);
    EXPECT_EQ(tag.GetQuality(), kToolQualityUncertain);
    EXPECT_EQ(stop.sent, (std::vector<std::pair<std::string, int>>{{"127.0.0.1", 81}}));
}

TEST_F(DocMonitorTest, TheStopCommandGoesToTheRightPlace) {
    struct Case {
        bool local;
        int whichPort;
        std::pair<std::string, int> expected;
    };
    // Set for the local cases too, which proves that local mode ignores it.
    doc.Model().Settings.GatewayIP = "10.0.0.9";
    // The mode picks the host and WhichPort the port: 0 gives 80, 1 gives 81, 2 gives 8080, and 3
    // falls back to 80.
    for (const Case& c : {Case{true, 2, {"127.0.0.1", 8080}}, Case{true, 0, {"127.0.0.1", 80}},
                          Case{true, 3, {"127.0.0.1", 80}}, Case{false, 1, {"10.0.0.9", 81}},
                          Case{false, 2, {"10.0.0.9", 8080}}, Case{false, 0, {"10.0.0.9", 80}}}) {
        doc.SetLocalMode(c.local);
        doc.Model().Servers.WhichPort = c.whichPort;
        stop.sent.clear();
        EXPECT_TRUE(doc.SendStopCommand());
        EXPECT_EQ(stop.sent, (std::vector<std::pair<std::string, int>>{c.expected}));
    }
}

// SendStopCommand would reach the gateway in remote mode, as the cases above show, so it is
// StopMonitor that must hold it back.
TEST_F(DocMonitorTest, RemoteMonitoringLeavesTheLocalRuntimeAlone) {
    doc.SetLocalMode(false);
    doc.StartMonitor();
    doc.StopMonitor();
    EXPECT_EQ(runtime.restarts, 0);
    EXPECT_TRUE(stop.sent.empty());
}

}  // namespace
}  // namespace velmora::tool
