/*
 * Starts ordinary command-line programs through CChildConsole and RunConsoleCommand and checks the
 * text they leave, their exit status and how long it all takes. The usual path is Start,
 * WaitForEnd, then Output and ExitStatus; Close cuts that short by killing a child that still
 * runs. The tests rely on printf, cat and sleep being found on the machine.
 */
#include "console/child_console.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

namespace velmora::client {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(ChildConsole, CollectsOutputAndErrorToTheEndFromAnArgumentVector) {
    const std::string big(200000, 'x');  // many pipe reads
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("console-" + std::to_string(getpid()) + ".txt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before cat opens it.
    std::ofstream(file, std::ios::binary) << big;
    struct Case {
        std::vector<std::string> argv;
        std::string output;
        int exitCode;
    };
    const Case cases[] = {
        {{"printf", "%s|%s", "a b", "$(id) ; `x` \"q\""}, "a b|$(id) ; `x` \"q\"", 0},  // no shell reads the text
        {{"cat", file.string()}, big, 0},
        {{"cat"}, "", 0},  // empty input: ends at once
        {{"cat", "/nonexistent/file"}, "cat: /nonexistent/file: No such file or directory\n", 1},  // error stream
        {{"printf", ""}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv[0] + " " + (c.argv.size() > 1 ? c.argv[1] : ""));
        CChildConsole console;
        ASSERT_TRUE(console.Start(c.argv));
        ASSERT_TRUE(console.WaitForEnd(20s));
        EXPECT_FALSE(console.IsRunning());
        EXPECT_EQ(console.Output(), c.output);
        // WEXITSTATUS means something only for a child that exited by itself, so a killed child
        // must stop the test here.
        ASSERT_TRUE(WIFEXITED(console.ExitStatus()));
        EXPECT_EQ(WEXITSTATUS(console.ExitStatus()), c.exitCode);
    }
    std::filesystem::remove(file);
}

TEST(ChildConsole, AProgramThatCannotStartSaysSo) {
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"no-such-program-here", "-c", "4"}, std::vector<std::string>{"/bin/no such"},
          std::vector<std::string>{}}) {
        CChildConsole console;
        EXPECT_FALSE(console.Start(argv));
        EXPECT_FALSE(console.IsRunning());
        std::string line;
        // Joins the arguments with single spaces: "no-such-program-here", "-c", "4" becomes
        // "no-such-program-here -c 4". The empty vector leaves the line empty, so "Unable to start
        // " with its trailing space and a line end is expected.
        for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + arg;
        EXPECT_EQ(console.Output(), "Unable to start " + line + "\n");
        EXPECT_EQ(RunConsoleCommand(argv, 1s), "Unable to start " + line + "\n");
    }
}

TEST(ChildConsole, CloseEndsARunningChildAtOnce) {
    CChildConsole console;
    ASSERT_TRUE(console.Start({"sleep", "30"}));
    // A wait that runs out reports false and leaves the child alone; only Close below ends it.
    EXPECT_FALSE(console.WaitForEnd(100ms));
    EXPECT_TRUE(console.IsRunning());
    const auto start = Clock::now();
    console.Close();
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(console.IsRunning());
    ASSERT_TRUE(WIFSIGNALED(console.ExitStatus()));
    EXPECT_EQ(WTERMSIG(console.ExitStatus()), SIGKILL);

    const auto limited = Clock::now();
    // sleep prints nothing, so the empty result also shows that reaching the limit adds no message
    // of its own.
    EXPECT_EQ(RunConsoleCommand({"sleep", "30"}, 200ms), "");
    EXPECT_LT(Clock::now() - limited, 2s);
}

TEST(ChildConsole, OneRunnerRunsHundredsOfChildrenOneAfterAnother) {
    CChildConsole console;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(console.Start({"printf", "%d", std::to_string(i)}));
        // Odd rounds wait and check the text, even rounds leave a child for the next Start to
        // clear away. The last round, 299, is odd, so the final Close meets a child that has
        // already ended.
        if (i % 2) {
            ASSERT_TRUE(console.WaitForEnd(20s));
            ASSERT_EQ(console.Output(), std::to_string(i));
        }  // otherwise the next Start closes it, whatever it got to
    }
    console.Close();
    EXPECT_FALSE(console.IsRunning());
}

}  // namespace
}  // namespace velmora::client
