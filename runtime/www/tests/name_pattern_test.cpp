/*
 * Runs MatchNamePattern over a table of browse filters and then over one pattern that invites
 * heavy backtracking. Each row gives a text, a pattern, the case flag and the expected result, and
 * a failing row prints its text and pattern.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "xmlda/name_pattern.h"

namespace velmora::www {
namespace {

struct PatternCase {
    const char* text;
    const char* pattern;
    bool caseSensitive;
    bool matches;
};

TEST(MatchNamePattern, FollowsTheBrowseFilterRules) {
    // Case folding reaches into sets: without case, bx fails [!A-C]* because b counts as B, while
    // with case it matches. Öl against öl fails even without case, so folding does not cover that
    // letter. An unclosed set such as [ab matches nothing here.
    const PatternCase cases[] = {
        {"Temp1", "temp*", false, true},
        {"TEMPERATURE", "temp*", false, true},
        {"Temp1", "temp*", true, false},
        {"T5", "T#", false, true},
        {"TA", "T#", false, false},
        {"Dx", "[!A-C]*", false, true},
        {"Bx", "[!A-C]*", false, false},
        {"bx", "[!A-C]*", false, false},
        {"bx", "[!A-C]*", true, true},
        {"b", "[abc]", false, true},
        {"d", "[abc]", false, false},
        {"", "*", false, true},
        {"", "?", false, false},
        {"abc", "a?c", false, true},
        {"abc", "a*", false, true},
        {"abc", "*c", false, true},
        {"abc", "*b", false, false},
        {"abc", "ab", false, false},
        {"ab", "abc", false, false},
        {"a-", "[a-]?", false, false},
        {"ab", "[ab", false, false},
        {"Öl", "öl", false, false},
        {"Öl", "Ö?", false, true},
        {"x1y22", "x#y*#", false, true},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(MatchNamePattern(c.text, c.pattern, c.caseSensitive), c.matches)
            << "'" << c.text << "' against '" << c.pattern << "'";
    }
}

TEST(MatchNamePattern, ManyStarsStayFast) {
    const std::string text(2000, 'a');
    // The text holds no b, so no split of it can match. A matcher that retried every star's length
    // would try a vast number of splits before giving up.
    const std::string pattern = std::string(30, '*') + "a*a*a*a*a*a*a*a*a*a*b";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(MatchNamePattern(text, pattern, false));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

}  // namespace
}  // namespace velmora::www
