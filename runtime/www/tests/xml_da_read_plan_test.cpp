// Read requests that a client repeats on its connection are answered from the
// plan kept for them: the tags' current states, tags that came or went, and
// the same bytes as a Read answered without a plan.
#include "support/attribute_values.h"
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

std::string ReadText(const std::string& items) {
    return PostRequest("/soap",
                       Envelope("<Read><Options ReturnItemTime=\"true\" ReturnItemName=\"true\" "
                                "ReturnErrorText=\"true\" ClientRequestHandle=\"r>1\"/><ItemList>" +
                                items + "</ItemList></Read>"),
                       SoapActionHeader("Read"));
}

// Plain texts (no entity or character reference), as a repeated request must
// be to be answered from a plan.
const std::string kItems = "<Items ItemName=\"Level\" ClientItemHandle=\"a\"/><Items ItemName=\"Nope\"/>"
                           "<Items ItemName=\"\xC3\x96lstand\xC2\xB0\" ClientItemHandle=\"c>d\"/>"
                           "<Items ItemName=\"Modbus.Ch1.Dev1.Temp\"/><Items ItemName=\"Bad\"/>";

// The reply without its reception and reply times, which follow the clock.
std::string WithoutTimes(const std::string& body) {
    return velmora::testing::WithEmptyAttributes(body, {"RcvTime", "ReplyTime"});
}

std::string LevelValue(const HttpReply& reply) {
    pugi::xml_document document;
    document.load_string(reply.body.c_str());
    const pugi::xml_node level = document.select_node("//RItemList/Items[@ItemName='Level']").node();
    if (level.attribute("ResultID")) return level.attribute("ResultID").value();
    return std::string(level.child_value("Value")) + " " + level.child("Quality").attribute("QualityField").value();
}

TEST_F(WwwServerTest, RepeatedReadShowsCurrentStatesAndTagsThatCameOrWent) {
    CHttpConnection connection(m_port);
    const std::string request = ReadText(kItems);
    EXPECT_EQ(LevelValue(connection.Exchange(request)), "5 good");
    EXPECT_EQ(LevelValue(connection.Exchange(request)), "5 good");
    m_source.SetTag("Level", MakeWordTag(9, 0));
    EXPECT_EQ(LevelValue(connection.Exchange(request)), "9 bad");
    m_source.RemoveTag("Level");
    EXPECT_EQ(LevelValue(connection.Exchange(request)), "E_UNKNOWNITEMNAME");
    m_source.SetTag("Level", MakeWordTag(3));
    EXPECT_EQ(LevelValue(connection.Exchange(request)), "3 good");
}

TEST_F(WwwServerTest, RepeatedReadGivesTheBytesOfAReadWithoutPlan) {
    CHttpConnection connection(m_port);
    const std::string request = ReadText(kItems);
    const HttpReply first = connection.Exchange(request);
    const HttpReply repeated = connection.Exchange(request);
    // A comment leaves the plain form: the request is read through a document.
    const HttpReply document = connection.Exchange(ReadText("<!-- document -->" + kItems));
    ASSERT_EQ(repeated.status, 200) << repeated.raw;
    EXPECT_EQ(WithoutTimes(first.body), WithoutTimes(repeated.body));
    EXPECT_EQ(WithoutTimes(document.body), WithoutTimes(repeated.body));
}

// Plans are kept per worker: with one worker every repeat finds its plan.
class OneWorkerTest : public WwwServerTest {
protected:
    void AdjustOptions(WebServerOptions& options) override { options.workerThreads = 1; }
};

// Kept item texts are written again now and then even while the tags' versions
// stay, so that a time zone set later reaches the time stamps.
TEST_F(OneWorkerTest, RepeatedReadFollowsAStateWhoseVersionStayed) {
    CHttpConnection connection(m_port);
    const std::string request = ReadText(kItems);
    ASSERT_EQ(LevelValue(connection.Exchange(request)), "5 good");
    m_source.SetTagKeepingVersion("Level", MakeWordTag(7));
    int replies = 1;
    while (LevelValue(connection.Exchange(request)) != "7 good" && replies < 2000) ++replies;
    EXPECT_LE(replies, 1001) << "a thousand repeats after the plan's first reply at most";
    EXPECT_GT(replies, 1) << "a repeat takes the kept text while the version stays";
}

// A poller that cycles through more different Reads than a thread keeps plans
// for, thousands of times while the value changes: every reply is current.
TEST_F(WwwServerTest, ThousandsOfReadsCyclingThroughMorePlansThanKeptStayCurrent) {
    CHttpConnection connection(m_port);
    std::vector<std::string> requests;
    for (int i = 0; i < 6; ++i) {
        requests.push_back(ReadText("<Items ItemName=\"Level\" ClientItemHandle=\"h" + std::to_string(i) + "\"/>"));
    }
    for (int n = 0; n < 2000; ++n) {
        const int value = n % 1000;
        if (n % 7 == 0) m_source.SetTag("Level", MakeWordTag(value));
        const int expected = n - n % 7;
        ASSERT_EQ(LevelValue(connection.Exchange(requests[n % requests.size()])),
                  std::to_string(expected % 1000) + " good")
            << n;
    }
}

}  // namespace
}  // namespace velmora::www::test
