// Dotted IPv4 texts from SOAP requests, before they reach a host command.
#include <gtest/gtest.h>

#include "host/host_command.h"
#include "host/ipv4_text.h"

namespace velmora {
namespace {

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

TEST(HostCommand, SplitsAtBlanksWithoutAShell) {
    EXPECT_EQ(SplitCommandLine("  /sbin/shutdown  -r\tnow "),
              (std::vector<std::string>{"/sbin/shutdown", "-r", "now"}));
    // Shell syntax stays plain text: $(id);x has no blank in it, so it remains a single argument.
    EXPECT_EQ(SplitCommandLine("echo $(id);x"), (std::vector<std::string>{"echo", "$(id);x"}));
    EXPECT_TRUE(SplitCommandLine("   ").empty());
}

TEST(HostCommand, AnswersTheProgramsSuccess) {
    EXPECT_TRUE(RunHostCommand({"true"}));
    EXPECT_FALSE(RunHostCommand({"false"}));
    // A program that cannot be found answers false, just like one that exits with an error.
    EXPECT_FALSE(RunHostCommand({"velmora-no-such-program"}));
    EXPECT_FALSE(RunHostCommand({}));
}

}  // namespace
}  // namespace velmora
