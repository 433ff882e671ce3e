// Hostile request bodies against the real program: each gets a clean error
// reply, and the runtime keeps serving SOAP and Modbus.
#include <thread>

#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using www::test::PostRequest;
using www::test::RawExchange;
using www::test::Repeated;

// 64 * 1024 is 65536 bytes. The same constant configures the server and sizes the oversized body
// further down, so the two stay in step if the cap changes.
constexpr int kBodyCap = 64 * 1024;

class HostileInputTest : public XmlDaRunTimeTest {
protected:
    // The setting is made before Launch() so that the program starts with it.
    void SetUp() override {
        m_runtime.SetRunTimeSetting("WebServer", "MaxRequestBody", std::to_string(kBodyCap));
        Launch();
    }

    // Reads Counter over SOAP, then register 1 over a fresh Modbus connection, and the trace names
    // the request that came before. Counter is expected to hold 7 still, so no test that calls
    // this may write to it.
    void ExpectStillServing(const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(ReadValue("Counter"), "7");
        CModbusMaster master(m_modbusPort);
        EXPECT_TRUE(master.Connect() && master.ReadRegister(1));
    }
};

TEST_F(HostileInputTest, UnreadableEnvelopesGetASoapFault) {
    std::string deep;
    // 20000 tags of three bytes make 60000 bytes, which is below the 65536 cap. The body therefore
    // has to be refused for its nesting; a longer one would be turned away for its size with 413.
    for (int i = 0; i < 20000; ++i) deep += "<a>";
    const std::string read = www::test::Envelope(ReadRequest(ItemXml("Counter")));
    // The truncated case is half of an otherwise valid Read, so it ends with elements still open.
    // In the expansion case, &b; stands for six times ten letters. In the last case, 0xFF cannot
    // occur in UTF-8 and 0xC3 needs a continuation byte, which "(" is not.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"truncated envelope", read.substr(0, read.size() / 2)},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
         "<soap:Envelope><soap:Body><Read><ItemList><Items ItemName=\"&b;\"/></ItemList></Read></soap:Body>"
         "</soap:Envelope>"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"},
        {"deep nesting", deep},
        {"non-UTF-8 bytes", www::test::Envelope(ReadRequest(ItemXml("Count\xFF\xC3(er")))},
    };
    for (const auto& c : cases) {
        const HttpReply reply = RawExchange(m_webPort, PostRequest("/soap/Read", c.body));
        ASSERT_TRUE(reply.complete) << c.what << "\n" << reply.raw;
        EXPECT_EQ(reply.status, 500) << c.what;
        const auto document = Xml(reply);
        // pugixml yields an empty string for a node that is not there, so a reply without a fault
        // fails this comparison instead of crashing the test.
        EXPECT_STREQ(document->select_node("//soap:Fault/faultcode").node().child_value(), "soap:Client") << c.what;
        // Lines of /etc/passwd for the superuser start with "root:", so finding it would mean that
        // the external entity had been resolved into the reply.
        EXPECT_EQ(reply.body.find("root:"), std::string::npos) << c.what;
        ExpectStillServing(c.what);
    }
}

TEST_F(HostileInputTest, OversizedAndCutBodiesAreRefused) {
    // 65537 bytes, one more than the cap. The body is not XML either, so 413 rather than the 500
    // of an unreadable envelope shows that the size was judged first.
    const HttpReply sent = RawExchange(m_webPort, PostRequest("/soap/Read", std::string(kBodyCap + 1, 'x')));
    EXPECT_EQ(sent.status, 413) << sent.raw;
    ExpectStillServing("body above the cap");

    // Announced far beyond the cap: refused before a byte of the body is read.
    const HttpReply announced = RawExchange(
        m_webPort, "POST /soap/Read HTTP/1.1\r\nHost: a\r\nContent-Length: 4000000000\r\nExpect: 100-continue\r\n\r\n");
    EXPECT_EQ(announced.status, 413) << announced.raw;
    ExpectStillServing("announced length");

    // A client that sends half its body and hangs up.
    {
        www::test::CHttpConnection connection(m_webPort);
        const std::string half = "POST /soap/Read HTTP/1.1\r\nHost: a\r\nContent-Length: 1000\r\n\r\n<soap:Env";
        // Only 9 of the 1000 announced bytes are sent. The reply is ignored, and the inner block
        // destroys the connection before the server is checked again.
        connection.Exchange(half, 200);
    }
    ExpectStillServing("body cut short");
}

// Requests whose replies would grow far beyond what they cost to send.
class ReplyCapTest : public XmlDaRunTimeTest {
protected:
    // 1 << 20 is 1048576 bytes.
    static constexpr int kReplyCap = 1 << 20;

    void SetUp() override {
        m_runtime.SetRunTimeSetting("WebServer", "MaxReplyBytes", std::to_string(kReplyCap));
        Launch();
    }
};

TEST_F(ReplyCapTest, AReplyPastTheCapIsAFaultAndTheRuntimeGoesOn) {
    const std::string names = Repeated(4000, "<PropertyNames>ns:value</PropertyNames>");
    // The requests multiply: 300 items times 300 property names are 90000 pairs, so twelve bytes
    // for each pair would already pass the cap. The 20000 items of the Read pass it at 53 bytes
    // each.
    const struct {
        const char* method;
        std::string inner;
    } cases[] = {
        {"GetProperties", "<GetProperties ReturnPropertyValues=\"true\">" +
                              Repeated(300, "<ItemIDs ItemName=\"Counter\"/>") +
                              Repeated(300, "<PropertyNames>foo</PropertyNames>") + "</GetProperties>"},
        {"Browse", "<Browse ReturnPropertyValues=\"true\">" + names + "</Browse>"},
        {"Read", ReadRequest(Repeated(20000, ItemXml("Temperature", "a-client-handle")),
                             "ReturnItemName=\"true\" ReturnItemTime=\"true\"")},
    };
    for (const auto& c : cases) {
        const HttpReply reply = Soap(c.method, c.inner);
        ASSERT_TRUE(reply.complete) << c.method << "\n" << reply.head;
        EXPECT_EQ(reply.status, 500) << c.method;
        // The fault has to replace the reply; a fault appended to a partly built one would be far
        // larger than this.
        EXPECT_LT(reply.body.size(), 1024u) << c.method;
        const auto document = Xml(reply);
        EXPECT_STREQ(document->select_node("//soap:Fault/faultcode").node().child_value(), "soap:Client") << c.method;
        EXPECT_EQ(ReadValue("Counter"), "7") << "after " << c.method;
    }
    // A reply within the cap is served as always.
    const HttpReply fits = Soap("Browse", "<Browse ReturnPropertyValues=\"true\">" +
                                              Repeated(100, "<PropertyNames>ns:value</PropertyNames>") + "</Browse>");
    EXPECT_EQ(fits.status, 200);
    // With one Properties element for each of the 100 names, a count above 100 needs more than one
    // browsed element, so the reply is not cut off after the first.
    EXPECT_GT(Xml(fits)->select_nodes("//Elements/Properties").size(), 100u);
}

TEST_F(ReplyCapTest, ARefreshReportsASubscriptionNamedManyTimesOnce) {
    const HttpReply subscribed =
        Soap("Subscribe", "<Subscribe><ItemList>" + ItemXml("Counter") + ItemXml("Temperature") +
                              "</ItemList></Subscribe>");
    const std::string handle =
        Xml(subscribed)->select_node("//SubscribeResponse").node().attribute("ServerSubHandle").value();
    // A missing node or attribute reads as an empty string, and the refresh below would then name
    // no subscription at all.
    ASSERT_FALSE(handle.empty()) << subscribed.body;
    const HttpReply refreshed =
        Soap("SubscriptionPolledRefresh", "<SubscriptionPolledRefresh ReturnAllItems=\"true\">" +
                                              Repeated(500, "<ServerSubHandles>" + handle + "</ServerSubHandles>") +
                                              "</SubscriptionPolledRefresh>");
    ASSERT_EQ(refreshed.status, 200) << refreshed.head;
    const auto document = Xml(refreshed);
    // The handle is sent 500 times, but one list with the two subscribed items is expected;
    // answering each mention would give 500 lists and 1000 items.
    EXPECT_EQ(document->select_nodes("//RItemList").size(), 1u);
    EXPECT_EQ(document->select_nodes("//RItemList/Items").size(), 2u);
}

}  // namespace
}  // namespace velmora::testing
