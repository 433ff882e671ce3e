/*
 * Checks the text of the HTTP request built for a SOAP call, the URLs and sizes it refuses, and
 * the address, port and URL that a SoapTarget resolves to. BuildRequestBlock returns an empty
 * result for a refusal, so the tests look at that before they use the block. Only return values
 * are compared; nothing is sent.
 */
#include "transport/request_block.h"

#include <gtest/gtest.h>

#include "temp_config_home.h"
#include "transport/soap_target.h"

namespace velmora::client {
namespace {

TEST(RequestBlock, HeaderLinesInOrderThenTheBodyWithoutTerminator) {
    // The last letter takes two bytes in UTF-8, so Content-Length has to count bytes, not
    // characters.
    const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\xC3\xB6</a>";
    const auto block = BuildRequestBlock("http://127.0.0.1:8080/soap", "Read", body);
    ASSERT_TRUE(block);
    EXPECT_EQ(*block,
              "POST http://127.0.0.1:8080/soap HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nConnection: close\r\nSOAPAction: \"http://opcfoundation.org/webservices/XMLDA/1.0/Read\"\r\n\r\n" +
                  body);
}

TEST(RequestBlock, RefusesUrlsThatWouldBreakTheHeadAndHeadsOverTheRoom) {
    const std::string longUrl = "http://" + std::string(kMaxHeaderBlock, 'a') + "/soap";
    for (const std::string& url : {std::string("http://1.2.3.4/soap\r\nX-Evil: 1"), std::string("http://a b/soap"),
                                   std::string(), longUrl}) {
        EXPECT_FALSE(BuildRequestBlock(url, "Read", "<a/>")) << url;
    }
    // The longest URL whose head still fits the room.
    const std::size_t longestUrl = kMaxHeaderBlock - BuildRequestBlock("u", "Read", "")->size() + 1;
    // The block built for the URL "u" with an empty body is the fixed part of the head plus one
    // byte. Taking it from the limit and adding that byte back leaves the room for the URL, so
    // this head fills the limit exactly and one more letter is refused.
    EXPECT_TRUE(BuildRequestBlock(std::string(longestUrl, 'u'), "Read", ""));
    EXPECT_FALSE(BuildRequestBlock(std::string(longestUrl + 1, 'u'), "Read", ""));
}

// Local calls go where the runtime serves: 80 for every choice but 1 and 2.
TEST(SoapTarget, PortsAndUrlsFollowTheModeAndTheWebPortChoice) {
    velmora::testing::TempConfigHome home;  // no port of the runtime's own profile
    struct Case {
        bool local;
        int whichPort;
        uint16_t port;
        const char* url;
    };
    // The last row shows that the web port choice matters only for local calls: choice 2 gives
    // 8080 locally but leaves a remote target on port 80.
    const Case cases[] = {
        {true, 0, 80, "http://127.0.0.1/soap"},
        {true, 1, 81, "http://127.0.0.1:81/soap"},
        {true, 2, 8080, "http://127.0.0.1:8080/soap"},
        {true, 3, 80, "http://127.0.0.1/soap"},
        {true, 4, 80, "http://127.0.0.1/soap"},
        {true, 9, 80, "http://127.0.0.1/soap"},
        {false, 2, 80, "http://10.0.0.7/soap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whichPort);
        const SoapTarget target{c.local, c.whichPort, "10.0.0.7"};
        const SoapDestination destination = ResolveDestination(target, true);
        EXPECT_EQ(destination.address, c.local ? "127.0.0.1" : "10.0.0.7");
        EXPECT_EQ(destination.port, c.port);
        EXPECT_EQ(ModeSoapUrl(target), c.url);
        // With false as the second argument the result is the remote address on port 80 in each
        // row, even where the target is local.
        const SoapDestination gateway = ResolveDestination(target, false);
        EXPECT_EQ(gateway.address, "10.0.0.7") << "always-remote calls ignore the local mode";
        EXPECT_EQ(gateway.port, 80);
    }
    const SoapTarget otherPort{false, 0, "10.0.0.7", 8081};
    EXPECT_EQ(ResolveDestination(otherPort, true).port, 8081);
    EXPECT_EQ(ModeSoapUrl(otherPort), "http://10.0.0.7:8081/soap") << "a port other than 80 is named";
}

}  // namespace
}  // namespace velmora::client
