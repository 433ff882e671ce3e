// What monitoring sends for the tag view: the shown tags in Read requests of
// at most 51 items, nothing while the view is hidden, the status tags and
// variables only while their window is open.
#include <gtest/gtest.h>

#include "monitor/monitor_session.h"
#include "support/scripted_http_server.h"
#include "tagview/tag_view_fixture.h"

namespace velmora::tool::testing {
namespace {

using namespace std::chrono_literals;
using client::testing::CScriptedHttpServer;
using velmora::testing::PumpUntil;

// The search goes on one character after each find, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class MonitorBatchesTest : public TagViewTest {
protected:
    void SetUp() override {
        TagViewTest::SetUp();
        // The 120 tags T0 to T119 fill two full reads of 51 and leave 18. The variable and the
        // status tag added next are the two items that must stay out of those reads.
        for (int i = 0; i < 120; ++i) AddWord(*device, "T" + std::to_string(i), std::to_string(i + 1), i + 1);
        AddVariable(doc->Model(), "Var", kTypeWord, kModbusHoldingRegisters, 500);
        device->EnsureCommStatusTag();
        doc->SetLocalMode(false);
        doc->Model().Settings.GatewayIP = "127.0.0.1";
        session = std::make_unique<CMonitorSession>(*doc, view);
        session->Source().SetGatewayPort(static_cast<uint16_t>(server.Port()));
        doc->SelectNode(device);
    }
    void TearDown() override {
        // The session was built on the fixture's document and view, so it goes before the base
        // class tears down.
        session.reset();
        TagViewTest::TearDown();
    }
    // The item counts of the Read requests the server has seen.
    std::vector<std::size_t> ReadBatches() {
        std::vector<std::size_t> batches;
        for (const std::string& request : server.Requests()) {
            // The closing quote limits the match to a name that ends in Read. The space after
            // "<Items" keeps longer element names out of the count.
            if (request.find("Read\"") != std::string::npos) batches.push_back(CountOf(request, "<Items "));
        }
        return batches;
    }

    // The reply has an empty body, as the tests judge only what is sent.
    CScriptedHttpServer server{{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}};
    std::unique_ptr<CMonitorSession> session;
};

TEST_F(MonitorBatchesTest, HundredTwentyShownTagsGoInReadsOf51And51And18) {
    PumpUntil([this] { return view->IsVisibleNow(); }, 3s);
    session->StartMonitor();
    ASSERT_TRUE(PumpUntil([this] { return ReadBatches().size() >= 3; }, 20s));
    session->StopMonitor();
    const std::vector<std::size_t> batches = ReadBatches();
    // Only the first three batches are compared, since reading may have gone on into another round
    // before the stop.
    EXPECT_EQ(std::vector<std::size_t>(batches.begin(), batches.begin() + 3), (std::vector<std::size_t>{51, 51, 18}));
    for (std::size_t count : batches) EXPECT_NE(count, 2u) << "the status tag and variable are read only while their window is open";
}

TEST_F(MonitorBatchesTest, StatusTagsAndVariablesGoInOneReadWhileTheirWindowIsOpen) {
    // Set before the start, so the first Read already carries the status tag and the variable.
    session->Source().SetVariablesShown(true);
    // Selecting the channel leaves the view without tags, so the expected count of 2 is one
    // CommStatus plus one Var.
    doc->SelectNode(channel);  // no shown tags
    session->StartMonitor();
    ASSERT_TRUE(PumpUntil([this] { return !ReadBatches().empty(); }, 20s));
    session->StopMonitor();
    const std::vector<std::string> requests = server.Requests();
    const auto read = std::find_if(requests.begin(), requests.end(),
                                   [](const std::string& request) { return request.find("Read\"") != std::string::npos; });
    ASSERT_NE(read, requests.end());
    EXPECT_EQ(CountOf(*read, "<Items "), 2u);
    EXPECT_NE(read->find("ItemName=\"$.Driver1.Channel1.Device1.CommStatus\""), std::string::npos);
    EXPECT_NE(read->find("ItemName=\"Var\""), std::string::npos);
}

TEST_F(MonitorBatchesTest, NothingOfTheShownTagsIsReadWhileTheViewIsHidden) {
    view->Hide();
    ASSERT_TRUE(PumpUntil([this] { return !view->IsVisibleNow(); }, 5s));
    session->StartMonitor();
    // A request must have arrived first; otherwise the absence of Reads could just mean that
    // monitoring had not begun. The extra 500 ms give an unwanted Read time to show up.
    ASSERT_TRUE(PumpUntil([this] { return !server.Requests().empty(); }, 20s));  // the frame polls go on
    velmora::testing::PumpFor(500ms);
    session->StopMonitor();
    EXPECT_TRUE(ReadBatches().empty());
}

}  // namespace
}  // namespace velmora::tool::testing
