// Host commands run from an argument vector, never through a shell.
#include <gtest/gtest.h>

#include "host/host_command.h"

namespace velmora {
namespace {

TEST(HostCommand, SplitsAtBlanksWithoutAShell) {
    EXPECT_EQ(SplitCommandLine("  /sbin/shutdown  -r\tnow "),
              (std::vector<std::string>{"/sbin/shutdown", "-r", "now"}));
    EXPECT_EQ(SplitCommandLine("echo $(id);x"), (std::vector<std::string>{"echo", "$(id);x"}));
    EXPECT_TRUE(SplitCommandLine("   ").empty());
}

TEST(HostCommand, AnswersTheProgramsSuccess) {
    EXPECT_TRUE(RunHostCommand({"true"}));
    EXPECT_FALSE(RunHostCommand({"false"}));
    EXPECT_FALSE(RunHostCommand({"velmora-no-such-program"}));
    EXPECT_FALSE(RunHostCommand({}));
}

}  // namespace
}  // namespace velmora
