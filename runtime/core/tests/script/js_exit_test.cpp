// A process that quits while a script loops forever ends at once and cleanly.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

TEST(ScriptExitTest, QuitWithEndlessScriptEndsCleanly) {
    FILE* pipe = popen("timeout 20 " VELMORA_PROBE_PATH, "r");
    ASSERT_NE(nullptr, pipe);
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    EXPECT_TRUE(read);
    EXPECT_EQ("running\n", std::string(line));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "124 would mean the process hung";
}
