// The monitor's steps against a scripted peer: batch sizes, frame ids,
// failure messages and write logs.
#include "monitor/monitor_polls.h"

#include <gtest/gtest.h>


#include "support/event_capture.h"
#include "support/recording_source.h"
#include "support/scripted_http_server.h"

namespace velmora::client {
namespace {

using namespace std::chrono_literals;
using testing::CRecordingSource;
using testing::CScriptedHttpServer;
using testing::OkReply;
using testing::ScriptedReply;

std::string Enveloped(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope><soap:Body>" + body +
           "</soap:Body></soap:Envelope>";
}

// The port is the one the system gave this server, so servers of several tests can run at the same
// time.
SoapTarget At(const CScriptedHttpServer& server) {
    return {false, 0, "127.0.0.1", static_cast<uint16_t>(server.Port())};
}

// The search resumes one character after each hit, so overlapping matches would count as well; for
// "<Items " there are none, and the result is the number of elements.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(MonitorPolls, ShownTagsGoInBatchesOfAtMost51AndTheirValuesAreStored) {
    // The server gives this same reply to each request, whatever names were asked for.
    CScriptedHttpServer server({{OkReply(Enveloped(
        "<ReadResponse><ReadResult/><RItemList><Items Timestamp=\"t\" ItemName=\"D.T5\"><Value>5</Value>"
        "<Quality QualityField=\"good\"/></Items></RItemList></ReadResponse>"))}});
    CRecordingSource source;
    source.target = At(server);
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) names.push_back("D.T" + std::to_string(i));
    CWakeSignal stop;
    ReadTagValues(source, names, stop);

    std::vector<std::size_t> batches;
    // 120 names split into 51, 51 and a rest of 18. The requests are counted by their item
    // elements, so the sizes are those really sent.
    for (const std::string& request : server.Requests()) batches.push_back(CountOf(request, "<Items "));
    EXPECT_EQ(batches, (std::vector<std::size_t>{51, 51, 18}));
    // T119 is the last name, so finding it in the third request shows that the rest is sent and
    // not dropped.
    EXPECT_NE(server.Requests()[2].find("ItemName=\"D.T119\""), std::string::npos);
    const testing::StoredValue stored = source.Value("D.T5");
    EXPECT_EQ(stored.value, "5");
    EXPECT_EQ(stored.quality, kQualityGood);
    EXPECT_EQ(stored.timestamp, "t");
    // D.T5 was asked for only in the first batch, but all three replies carry it, so three updates
    // show that the values of each reply are stored.
    EXPECT_EQ(stored.updates, 3);
}

TEST(MonitorPolls, NoTagsToReadSendNothing) {
    // The server is up and would answer, so an empty request list can only mean that nothing was
    // sent.
    CScriptedHttpServer server({{OkReply(Enveloped("<ReadResponse/>"))}});
    CRecordingSource source;
    source.target = At(server);
    CWakeSignal stop;
    ReadTagValues(source, {}, stop);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(MonitorPolls, TheNextFrameIdFollowsTheLastFrameReceived) {
    struct Case {
        const char* items;
        int next;
    };
    // With ids the next one is the last id plus one, 42 giving 43. Without ids each item moves the
    // id on by one, so two items lead from 0 to 2, and an empty list leaves it at 0.
    const Case cases[] = {
        {"<Items ActorID=\"41\" Source=\"(TX) \" Message=\"01\"/><Items ActorID=\"42\" Source=\"(RX) \" Message=\"02\"/>",
         43},
        {"<Items Source=\"(TX) \" Message=\"01\"/><Items Source=\"(RX) \" Message=\"02\"/>", 2},  // no ids: counted
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        CScriptedHttpServer server(
            {{OkReply(Enveloped(std::string("<GetAlarmListResponse><GetAlarmListResult>") + c.items +
                                "</GetAlarmListResult></GetAlarmListResponse>"))}});
        CRecordingSource source;
        source.target = At(server);
        tool::testing::EventCapture capture;
        CFramePoller poller;
        CWakeSignal stop;
        poller.Poll(source, stop);
        EXPECT_EQ(poller.NextId(false), c.next);
        // The ids for false and true are kept apart: these polls move only the first, and the
        // other stays 0.
        EXPECT_EQ(poller.NextId(true), 0);
        poller.Poll(source, stop);
        ASSERT_EQ(server.Requests().size(), 2u);
        // The id reached by the first poll has to appear in the second request, otherwise the same
        // frames would be asked for again.
        EXPECT_NE(server.Requests()[1].find("<GetAlarmList nAlarmID=\"" + std::to_string(c.next) + "\"/>"),
                  std::string::npos);
        if (*c.items) {
            const std::vector<tool::EventLine> lines = capture.Lines();
            // Two polls got the same two items and the capture was not read in between, which
            // makes four lines.
            ASSERT_EQ(lines.size(), 4u);
            EXPECT_EQ(lines[0].level, tool::kEventFrameSent);
            EXPECT_EQ(lines[0].text, "(TX) 01");
            EXPECT_EQ(lines[1].level, tool::kEventFrameReceived);
        }
    }
}

TEST(MonitorPolls, AFailedFramePollLogsTheUrlAndKeepsTheId) {
    int freePort = 0;
    {
        // The server lives only in this block. Its port was free a moment ago and nobody listens
        // on it afterwards, so the connection is refused.
        CScriptedHttpServer gone(ScriptedReply{});
        freePort = gone.Port();
    }
    CRecordingSource source;
    source.target = {false, 0, "127.0.0.1", static_cast<uint16_t>(freePort)};
    source.driverFrames = false;
    tool::testing::EventCapture capture;
    CFramePoller poller;
    CWakeSignal stop;
    poller.Poll(source, stop);
    const std::vector<tool::EventLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, tool::kEventError);
    EXPECT_EQ(lines[0].text, "Failed to call 'http://127.0.0.1:" + std::to_string(freePort) + "/soap' WEB Service!");
    // A failed poll must not move the id, so that the next poll asks from the same place and
    // misses no frames.
    EXPECT_EQ(poller.NextId(true), 0);

    // The peer is still gone, so only the raised signal can be the reason that this poll logs
    // nothing. The earlier error line was already taken from the capture above.
    stop.Raise();
    poller.Poll(source, stop);
    EXPECT_TRUE(capture.Lines().empty()) << "a stopped poll is no failure";
}

TEST(MonitorPolls, AWriteIsLoggedAsSucceededOnlyWhenTheReplyTakesTheItem) {
    // The two outcomes are separate: answered is what WriteTagValue returns, whether the gateway
    // replied properly, while level and text tell whether the item was taken.
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool answered;
        int level;
        const char* text;
    };
    const auto writeReply = [](const std::string& items) {
        return ScriptedReply{{OkReply(Enveloped("<WriteResponse><WriteResult/><RItemList>" + items +
                                                "</RItemList></WriteResponse>"))}};
    };
    // A success names the tag alone, as 'T', a failure the full 'P.C.D.T'. A ResultID, an item the
    // project does not know and an empty item list are all failures in an answered call; only
    // status 500 makes the call itself return false.
    const Case cases[] = {
        {"taken", writeReply("<Items ValueTypeQualifier=\"VT_UI2\" ItemName=\"P.C.D.T\"><Value>1</Value></Items>"), true,
         tool::kEventInfo, "'T' succeed to write value!"},
        {"refused by the gateway", writeReply("<Items ResultID=\"E_BADTYPE\" ItemName=\"P.C.D.T\"/>"), true,
         tool::kEventError, "'P.C.D.T' failed to write value!"},
        {"unknown to the project", writeReply("<Items ItemName=\"Other\"/>"), true, tool::kEventError,
         "'P.C.D.T' failed to write value!"},
        {"a reply naming nothing", writeReply(""), true, tool::kEventError, "'P.C.D.T' failed to write value!"},
        {"status 500", {{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"}}, false, tool::kEventError,
         "'P.C.D.T' failed to write value!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedHttpServer server(c.reply);
        CRecordingSource source;
        source.target = At(server);
        // The source gives a tag name only for names in this set, which is why the item "Other"
        // counts as unknown.
        source.known = {"P.C.D.T"};
        tool::testing::EventCapture capture;
        CWakeSignal cancel;
        EXPECT_EQ(WriteTagValue(source, "P.C.D.T", "1", cancel), c.answered);
        const std::vector<tool::EventLine> lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(lines[0].text, c.text);
    }
}

}  // namespace
}  // namespace velmora::client
