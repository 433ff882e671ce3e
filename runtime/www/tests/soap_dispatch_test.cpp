/*
 * Checks how a SOAP method name is taken from the SOAPAction text or the request path, and how
 * cookies are looked up and removed. For the names, nullopt means that the text offers none, while
 * an empty name means that it ends right behind the slash.
 */
#include <gtest/gtest.h>

#include "web/session_gate.h"
#include "web/soap_dispatch.h"

namespace velmora::www {
namespace {

TEST(SoapMethodName, FromSoapActionTakesTheLastSegment) {
    // A closing quote ends the name, so what trails it is dropped. A lone name, or one with
    // nothing before its slash, gives no name.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"\"http://opcfoundation.org/webservices/XMLDA/1.0/Read\"", "Read"},
        {"http://x/y/Browse", "Browse"},
        {"\"Read\"", std::nullopt},
        {"/Read", std::nullopt},
        {"\"urn:a/\"", ""},
        {"\"urn:a/Foo\"trailing", "Foo"},
        {"", std::nullopt},
    };
    for (const auto& [action, name] : cases) EXPECT_EQ(MethodNameFromSoapAction(action), name) << action;
}

TEST(SoapMethodName, FromPathTakesTheSegmentAfterThePrefix) {
    // The prefix is not compared as a whole segment: /soapy/Write still gives Write.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"/soap/Read", "Read"},
        {"/goform/GetStatus/extra", "GetStatus"},
        {"/soap", std::nullopt},
        {"/soapy/Write", "Write"},
        {"/soap/", ""},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(MethodNameFromPath(path), name) << path;
}

// Both sources are cut to kMaxNameSourceChars before the name is sought. The action's last slash
// lies beyond the cut, so no name is found; the path loses its tail, and the 6 is the length of
// /soap/.
TEST(SoapMethodName, LongTextsAreCut) {
    const std::string longAction = "\"urn:" + std::string(300, 'x') + "/Read\"";
    EXPECT_EQ(MethodNameFromSoapAction(longAction), std::nullopt);
    const std::string longPath = "/soap/" + std::string(300, 'R');
    EXPECT_EQ(MethodNameFromPath(longPath)->size(), kMaxNameSourceChars - 6);
}

CWebRequest RequestWithCookie(const std::string& cookie) {
    return CWebRequest("GET", "/", "", {{"cookie", cookie}}, "");
}

// The first match wins, spaces around the name are ignored, and letter case counts.
TEST(CookieValue, FirstPartWithTheExactName) {
    EXPECT_EQ(GetCookieValue(RequestWithCookie("a=1; username=alice; username=bob"), "username"), "alice");
    EXPECT_EQ(GetCookieValue(RequestWithCookie(" username =eve"), "username"), "eve");
    EXPECT_EQ(GetCookieValue(RequestWithCookie("UserName=alice"), "username"), std::nullopt);
    EXPECT_EQ(GetCookieValue(RequestWithCookie("username"), "username"), std::nullopt);
    EXPECT_EQ(GetCookieValue(CWebRequest("GET", "/", "", {}, ""), "username"), std::nullopt);
}

TEST(CookieValue, TextWithoutANamedCookieKeepsTheOthersAsSent) {
    // A bare s without '=' is removed too, though GetCookieValue finds no value in such a part; ss
    // stays, as the whole name has to match.
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {"username=alice; lang=en", "username=alice; lang=en"},
        {"s=1", ""},
        {"s=1; lang=en", "lang=en"},
        {"a=1; s=1; b=2", "a=1; b=2"},
        {"a=1;s=1", "a=1"},
        {" s = 1 ;a=1", "a=1"},
        {"ss=1; s", "ss=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(CookieTextWithout(c.text, "s"), c.kept) << c.text;
}

}  // namespace
}  // namespace velmora::www
