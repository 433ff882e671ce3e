#include <gtest/gtest.h>

#include "web/session_gate.h"
#include "web/soap_dispatch.h"

namespace velmora::www {
namespace {

TEST(SoapMethodName, FromSoapActionTakesTheLastSegment) {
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
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"/soap/Read", "Read"},
        {"/goform/GetStatus/extra", "GetStatus"},
        {"/soap", std::nullopt},
        {"/soapy/Write", "Write"},
        {"/soap/", ""},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(MethodNameFromPath(path), name) << path;
}

TEST(SoapMethodName, LongTextsAreCut) {
    const std::string longAction = "\"urn:" + std::string(300, 'x') + "/Read\"";
    EXPECT_EQ(MethodNameFromSoapAction(longAction), std::nullopt);
    const std::string longPath = "/soap/" + std::string(300, 'R');
    EXPECT_EQ(MethodNameFromPath(longPath)->size(), kMaxNameSourceChars - 6);
}

CWebRequest RequestWithCookie(const std::string& cookie) {
    return CWebRequest("GET", "/", "", {{"cookie", cookie}}, "");
}

TEST(CookieValue, FirstPartWithTheExactName) {
    EXPECT_EQ(GetCookieValue(RequestWithCookie("a=1; username=alice; username=bob"), "username"), "alice");
    EXPECT_EQ(GetCookieValue(RequestWithCookie(" username =eve"), "username"), "eve");
    EXPECT_EQ(GetCookieValue(RequestWithCookie("UserName=alice"), "username"), std::nullopt);
    EXPECT_EQ(GetCookieValue(RequestWithCookie("username"), "username"), std::nullopt);
    EXPECT_EQ(GetCookieValue(CWebRequest("GET", "/", "", {}, ""), "username"), std::nullopt);
}

}  // namespace
}  // namespace velmora::www
