// Dotted IPv4 texts from outside: SOAP requests and address fields.
#include <gtest/gtest.h>

#include "common/ipv4_text.h"

namespace velmora {
namespace {

// Checks the parsing of dotted addresses and the conversion of network masks to prefix lengths.
// The address cases go through one table that pairs each text with the expected verdict. Blanks,
// quotes, signs or further text around the four numbers make an address invalid, while a leading
// zero as in 010 is accepted.
TEST(Ipv4Text, OnlyFourDecimalNumbersUpTo255) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"192.168.1.88", true}, {"0.0.0.0", true},        {"255.255.255.255", true}, {"010.1.1.1", true},
        {"", false},            {"1.2.3", false},         {"1.2.3.4.5", false},      {"256.1.1.1", false},
        {"1.2.3.4 ", false},    {" 1.2.3.4", false},      {"1..3.4", false},         {"1.2.3.4\"", false},
        {"1.2.3.-4", false},    {"1.2.3.4;reboot", false}, {"1234.1.1.1", false},    {"a.b.c.d", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDottedIPv4(c.text), c.valid) << c.text;
}

TEST(Ipv4Text, MaskPrefixOnlyForContiguousMasks) {
    EXPECT_EQ(MaskPrefixLength("255.255.255.0"), 24);
    EXPECT_EQ(MaskPrefixLength("255.255.255.255"), 32);
    EXPECT_EQ(MaskPrefixLength("0.0.0.0"), 0);
    EXPECT_EQ(MaskPrefixLength("255.255.128.0"), 17);
    EXPECT_FALSE(MaskPrefixLength("255.0.255.0"));
    EXPECT_FALSE(MaskPrefixLength("0.255.255.255"));
    EXPECT_FALSE(MaskPrefixLength("255.255.255"));
}

}  // namespace
}  // namespace velmora
