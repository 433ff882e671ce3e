// Hostile request bodies get a clean answer and the server keeps serving.
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

// Each test sends a body the server must refuse or find nothing in, then calls the helper here, so
// a reply that looks right but leaves the server stuck still fails the test.
class HostileInputTest : public WwwServerTest {
protected:
    // Reads one known item over a fresh request and expects its value, 5. A failed ASSERT returns
    // only from this helper, so the calling test carries on.
    void ExpectStillServing() {
        const HttpReply reply = Soap("Read", "<Read><ItemList><Items ItemName=\"Level\"/></ItemList></Read>");
        ASSERT_TRUE(reply.complete);
        EXPECT_STREQ(Xml(reply)->select_node("//RItemList/Items").node().child_value("Value"), "5");
    }
};

TEST_F(HostileInputTest, UnreadableBodiesGetASoapFault) {
    struct Case {
        const char* what;
        std::string body;
        const char* fault;
    };
    std::string deep;
    // 20000 open tags of 3 bytes make 60000 bytes, below the 64 KiB that the oversize test
    // exceeds, so the XML reader meets this body rather than the size check.
    for (int i = 0; i < 20000; ++i) deep += "<a>";
    const std::string read = Envelope("<Read><ItemList><Items ItemName=\"Level\"/></ItemList></Read>");
    // In the last case 0xC3 opens a two-byte sequence that 0x28 cannot continue, and 0xFF never
    // occurs in UTF-8.
    const std::vector<Case> cases = {
        {"truncated envelope", read.substr(0, read.size() / 2), "not well-formed"},
        {"entity declarations",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>" +
             Envelope("<Read><ItemList><Items ItemName=\"&b;\"/></ItemList></Read>").substr(40),
         "document type"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", "document type"},
        {"deep nesting", deep, "not well-formed"},
        {"non-UTF-8 bytes", Envelope("<Read><ItemList><Items ItemName=\"\xC3\x28\xFF\"/></ItemList></Read>"),
         "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        const HttpReply reply = RawExchange(m_port, PostRequest("/soap/Read", c.body));
        ASSERT_TRUE(reply.complete) << c.what;
        EXPECT_EQ(reply.status, 500) << c.what;
        const auto document = Xml(reply);
        EXPECT_STREQ(document->select_node("//soap:Fault/faultcode").node().child_value(), "soap:Client") << c.what;
        EXPECT_NE(std::string(document->select_node("//soap:Fault/faultstring").node().child_value()).find(c.fault),
                  std::string::npos)
            << c.what;
        // An entity expanded from the password file would bring this text into the reply.
        EXPECT_EQ(reply.body.find("root:"), std::string::npos);
        ExpectStillServing();
    }
}

TEST(SoapRequestLoad, ElementCountIsBoundedBeforeParsing) {
    // The root element comes on top of the kMaxElements children, so the text is over the bound by
    // exactly one. The second Load shows that the same object can be used again after a refusal.
    std::string many = "<r>";
    for (std::size_t i = 0; i < CSoapRequest::kMaxElements; ++i) many += "<b/>";
    many += "</r>";
    CSoapRequest request;
    EXPECT_EQ(request.Load(many, true), SoapReadError::kTooManyElements);
    EXPECT_EQ(request.Load("<r><b/></r>", true), SoapReadError::kNone);
}

TEST_F(HostileInputTest, DeepButWellFormedNestingIsAnsweredForNoItems) {
    std::string open, close;
    // 8000 pairs of 7 bytes are 56000 bytes, again small enough to reach the reader, but this time
    // every tag is closed.
    for (int i = 0; i < 8000; ++i) {
        open += "<a>";
        close += "</a>";
    }
    const HttpReply reply = RawExchange(m_port, PostRequest("/soap/Read", Envelope("<Read>" + open + close + "</Read>")));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(Xml(reply)->select_nodes("//RItemList/Items").size(), 0u);
    ExpectStillServing();
}

TEST_F(HostileInputTest, OversizedBodiesAreRefused) {
    const std::string big(64 * 1024 + 1, 'x');
    const HttpReply announced = RawExchange(m_port, PostRequest("/soap/Read", big));
    EXPECT_EQ(announced.status, 413);
    EXPECT_EQ(HeaderOf(announced, "Server"), "Tessaly-Webs");
    ExpectStillServing();

    // A chunked body is counted as it arrives.
    std::string chunked = "POST /soap/Read HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each chunk announces hex 400, which is 1024 bytes, so 80 of them carry 81920 bytes without
    // any Content-Length to refuse beforehand.
    for (int i = 0; i < 80; ++i) chunked += "400\r\n" + std::string(1024, 'y') + "\r\n";
    chunked += "0\r\n\r\n";
    EXPECT_EQ(RawExchange(m_port, chunked).status, 413);
    ExpectStillServing();

    // Announced with Expect: the client is refused before it sends the body.
    const HttpReply expect = RawExchange(
        m_port, "POST /soap/Read HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\nContent-Length: 10000000\r\n\r\n");
    // The client skips a 100 reply and never sends the body, so a server that waited for it would
    // leave the status at 0.
    EXPECT_EQ(expect.status, 413);
    ExpectStillServing();
}

TEST_F(HostileInputTest, EmptyAndForeignBodiesAnswerForNoItems) {
    // No body, a Read without an envelope, and an Envelope in a foreign namespace are all answered
    // normally with an empty list, not with a fault.
    for (const std::string& body : {std::string(), std::string("<Read/>"), std::string("<x:Envelope xmlns:x=\"u\"/>")}) {
        const HttpReply reply = RawExchange(m_port, PostRequest("/soap/Read", body));
        EXPECT_EQ(reply.status, 200) << body;
        EXPECT_EQ(Xml(reply)->select_nodes("//RItemList/Items").size(), 0u);
    }
}

}  // namespace
}  // namespace velmora::www::test
