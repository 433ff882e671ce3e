// A request target as the handlers see it: decoded path without dot
// segments, the raw query, and absolute-form targets.
#include <gtest/gtest.h>

#include "web/request_target.h"

namespace velmora::www::test {
namespace {

TEST(RequestTargetTest, PathsAreDecodedAndNormalised) {
    const struct {
        const char* target;
        const char* path;  // empty: refused
        const char* query;
    } cases[] = {
        {"/", "/", ""},
        {"/page.%68tml?x=%41", "/page.html", "x=%41"},
        {"/x/../page.html", "/page.html", ""},
        {"/../../etc/passwd", "/etc/passwd", ""},
        {"/a/./b/", "/a/b/", ""},
        {"/a/..", "/", ""},
        {"/%2e%2e/secret", "/secret", ""},
        {"http://127.0.0.1:81/soap?q", "/soap", "q"},
        {"HTTP://host", "/", ""},
        {"/a%00b", "", ""},
        {"/a%zz", "", ""},
        {"/a%4", "", ""},
    };
    for (const auto& c : cases) {
        const std::optional<RequestTarget> split = SplitRequestTarget(c.target);
        if (std::string(c.path).empty()) {
            EXPECT_FALSE(split) << c.target;
            continue;
        }
        ASSERT_TRUE(split) << c.target;
        EXPECT_EQ(split->path, c.path) << c.target;
        EXPECT_EQ(split->query, c.query) << c.target;
    }
}

}  // namespace
}  // namespace velmora::www::test
