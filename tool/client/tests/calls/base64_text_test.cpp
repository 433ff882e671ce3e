#include "calls/base64_text.h"

#include <gtest/gtest.h>

namespace velmora::client {
namespace {

TEST(Base64Text, SkipsLineBreaksAndStopsAtAnyOtherCharacterOutsideTheAlphabet) {
    const std::pair<const char*, std::string> cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},           // one "=": two bytes from the last group
        {"TQ==", "M"},            // two "=": one byte
        {"TWFuT", "Man"},         // a single final character gives nothing
        {"TWFuTWE", "ManMa"},     // three final characters give two bytes
        {"TWFu\r\nTWFu", "ManMan"},  // wrapped lines join
        {"TW\nFu\nTWE=", "ManMa"},
        {"TWFu TWFu", "Man"},  // a blank ends the text
        {"TWFu\tTWFu", "Man"},
        {"/+/+", "\xFF\xEF\xFE"},
        {"AAAA", std::string(3, '\0')},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(Base64DecodeLenient(text), bytes) << text;
}

}  // namespace
}  // namespace velmora::client
