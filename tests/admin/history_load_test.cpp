// A large history file against the real runtime: deletes of any size finish,
// queries end near their time limit, and the index is built while the Modbus
// server and the drivers already run.
#include "admin_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The shortest time limit the runtime takes: far too short for one statement
// to delete the rows below in a sanitizer build.
constexpr int kHistoryTimeoutMs = 100;
constexpr int kRows = 50000;

class HistoryLoadTest : public AdminRunTimeTest {
protected:
    void SetUp() override {
        m_runtime.SetRunTimeSetting("WebServer", "HistoryTimeout", std::to_string(kHistoryTimeoutMs));
        AdminRunTimeTest::SetUp();
    }

    std::size_t RowsOf(const std::string& name) const {
        return std::stoul(HistorySql("SELECT count(*) FROM TagList WHERE Name = '" + name + "';"));
    }
};

TEST_F(HistoryLoadTest, DeletesOfAnySizeAreAnsweredAndFinish) {
    struct Case {
        const char* method;
        std::string body;
        std::string answer;
        std::size_t rowsLeft;  // of the tag "Flow"
    };
    // Rows are one a second from 2024-02-01 00:00:00: the span leaves the first 10 and the last 10.
    const Case cases[] = {
        {"DeleteAllHistory", Enveloped("<DeleteAllHistory ItemName=\"Flow\"/>"),
         "<DeleteAllHistoryResult><Items>Flow</Items></DeleteAllHistoryResult>", 0},
        {"DeleteHistoryList",
         Enveloped("<DeleteHistoryList><SQL ItemName=\"Flow\" StartTime=\"2024-02-01T00:00:10\" "
                   "EndTime=\"2024-02-01T13:53:09\"/></DeleteHistoryList>"),
         "<DeleteHistoryListResult><Items>Flow</Items></DeleteHistoryListResult>", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        ASSERT_EQ(HistorySql("DELETE FROM TagList WHERE Name = 'Flow';"), "");
        AddHistoryRows("Flow", kRows);
        const HttpReply reply = Admin(c.method, c.body);
        EXPECT_EQ(reply.status, 200);
        EXPECT_NE(reply.body.find(c.answer), std::string::npos) << reply.body;
        EXPECT_TRUE(WaitUntil([&] { return RowsOf("Flow") == c.rowsLeft; }, 120s)) << RowsOf("Flow") << " rows left";
        EXPECT_EQ(RowsOf("Counter"), 3u) << "rows of another tag";
    }
}

TEST_F(HistoryLoadTest, AQueryEndsNearItsTimeLimitWhileAnotherProcessHoldsTheFile) {
    const auto holder = HoldHistoryFile();
    const auto start = std::chrono::steady_clock::now();
    const HttpReply reply =
        Admin("GetHistoryList", Enveloped("<GetHistoryList><History ItemName=\"Counter\" StartTime=\"2000\" "
                                          "EndTime=\"2100\" NumValues=\"10\" IncludeBounds=\"true\"/>"
                                          "</GetHistoryList>"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(holder->IsRunning()) << "the file was let go before the reply";
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("<GetHistoryListResult Truncated=\"true\""), std::string::npos) << reply.body;
    EXPECT_LT(took, std::chrono::milliseconds(kHistoryTimeoutMs) + 1s);
    EXPECT_TRUE(holder->Release());
}

// The history file lacks its index, and the program is started by the test.
class HistoryIndexTest : public HistoryLoadTest {
protected:
    void SetUp() override {
        m_runtime.SetRunTimeSetting("WebServer", "HistoryTimeout", std::to_string(kHistoryTimeoutMs));
        Prepare();
        ASSERT_EQ(HistorySql("DROP INDEX IF EXISTS TagListNameTime;"), "");
    }
};

TEST_F(HistoryIndexTest, TheIndexIsBuiltWhileTheServersRunAndHistoryIsBusyUntilThen) {
    // The index waits for the file while another process holds it.
    const auto holder = HoldHistoryFile();
    Launch();
    const HttpReply busy = Admin("GetHistoryList", Enveloped("<GetHistoryList/>"));
    EXPECT_EQ(busy.status, 503) << busy.raw;
    EXPECT_EQ(www::test::HeaderOf(busy, "Retry-After"), "5");
    EXPECT_TRUE(holder->IsRunning()) << "the file was let go before the busy answer";
    EXPECT_TRUE(holder->Release());

    ASSERT_TRUE(m_runtime.WaitForOutput("History index built in ", 60s)) << m_runtime.Output();
    const std::string output = m_runtime.Output();
    EXPECT_LT(output.find("Modbus TCP server on port "), output.find("History index built in ")) << output;
    EXPECT_TRUE(PrimeLoop(4321)) << "the Modbus server and the driver run";
    WaitForHistory();
    const HttpReply rows =
        Admin("GetHistoryList", Enveloped("<GetHistoryList><History ItemName=\"Counter\" StartTime=\"2000\" "
                                          "EndTime=\"2100\" NumValues=\"10\" IncludeBounds=\"true\"/>"
                                          "</GetHistoryList>"));
    EXPECT_EQ(rows.status, 200);
    EXPECT_NE(rows.body.find("Value=\"3\""), std::string::npos) << rows.body;
}

}  // namespace
}  // namespace velmora::testing
