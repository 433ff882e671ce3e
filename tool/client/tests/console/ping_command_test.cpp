/*
 * Checks which texts pass as a ping target and that the arguments built for one drive a ping to
 * its end. The second test needs a ping program that is allowed to reach loopback.
 */
#include "console/ping_command.h"

#include <gtest/gtest.h>

#include "console/child_console.h"

namespace velmora::client {
namespace {

TEST(PingCommand, TakesOnlyAnAddressOrAHostName) {
    for (const char* target : {"127.0.0.1", "192.168.1.88", "gateway-7.plant.example", "localhost"}) {
        EXPECT_TRUE(IsPingTarget(target)) << target;
    }
    // A leading dash would make ping read the target as an option. The 254 letters are one more
    // than the 253 a DNS name may have.
    for (const std::string& target : {std::string(), std::string("-f"), std::string("-c1000"), std::string("--help"),
                                      std::string("1.2.3.4 -f"), std::string("host;reboot"), std::string("a/b"),
                                      std::string("$(id)"), std::string(254, 'a')}) {
        EXPECT_FALSE(IsPingTarget(target)) << target;
    }
}

TEST(PingCommand, PingsLoopbackAndEnds) {
    const std::vector<std::string> argv = PingArguments("127.0.0.1");
    EXPECT_EQ(CommandLineText(argv), "ping -c 4 -w 10 127.0.0.1");
    const std::string output = RunConsoleCommand(argv, kPingLimit);
    EXPECT_NE(output.find("64 bytes from 127.0.0.1"), std::string::npos) << output;
    EXPECT_NE(output.find("4 packets transmitted, 4 received"), std::string::npos) << output;
}

}  // namespace
}  // namespace velmora::client
