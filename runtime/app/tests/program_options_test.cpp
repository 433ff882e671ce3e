// The command line and the display decide the program's mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "program_options.h"

namespace velmora {
namespace {

// Each test starts with no display set, whatever desktop it runs on.
class ProgramOptions : public ::testing::Test {
protected:
    // Saves a variable's value before removing it, so that TearDown can put it back.
    void SetUp() override {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
    }
    // argv[0] is the program's name by convention, so it goes in front of the arguments under
    // test.
    static bool Headless(std::vector<const char*> args) {
        args.insert(args.begin(), "VelmoraRunTime");
        return RunsHeadless(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    }
    static bool Silent(std::vector<const char*> args) {
        args.insert(args.begin(), "VelmoraRunTime");
        return IsSilent(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    }
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(ProgramOptions, HeadlessWithoutADisplayOrWhenAsked) {
    EXPECT_TRUE(Headless({}));
    ::setenv("DISPLAY", ":99", 1);
    EXPECT_FALSE(Headless({}));
    EXPECT_TRUE(Headless({"--headless"}));
    // Case does not matter, nor does the switch's place after another one.
    EXPECT_TRUE(Headless({"-Embedding", "--HEADLESS"}));
    ::unsetenv("DISPLAY");
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    // The match is on the whole word, and a Wayland display alone is enough for a window.
    EXPECT_FALSE(Headless({"--headlessx"}));
    ::setenv("WAYLAND_DISPLAY", "", 1);
    // A variable that is set but empty counts as no display.
    EXPECT_TRUE(Headless({}));
}

TEST_F(ProgramOptions, SilentForEmbeddingOrAutomation) {
    EXPECT_TRUE(Silent({"-Embedding"}));
    EXPECT_TRUE(Silent({"/automation"}));
    // The switch is found after another one, and with two dashes as well as one.
    EXPECT_TRUE(Silent({"--headless", "--Embedding"}));
    EXPECT_FALSE(Silent({"--headless"}));
    EXPECT_FALSE(Silent({}));
}

// The exit code AnswerCommandLine gives (none: the program runs) and what it wrote.
struct Answer {
    std::optional<int> exitCode;
    std::string out;
    std::string err;
};

// The writer leaves the file position at the end, hence the rewind. c is an int so that EOF stays
// apart from byte 255. Closing also deletes the file, as it comes from tmpfile, so it can be read
// only once.
std::string ReadBack(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// Two files keep normal output and errors apart, so a test can tell which one got the usage.
Answer AnswerFor(std::vector<const char*> args) {
    args.insert(args.begin(), "VelmoraRunTime");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Answer answer;
    answer.exitCode = AnswerCommandLine(RunTimeCommandLine(), static_cast<int>(args.size()), args.data(), out, err);
    answer.out = ReadBack(out);
    answer.err = ReadBack(err);
    return answer;
}

// Each rejected case breaks one rule: an unknown switch, a name without its dashes, a value where
// none is taken, a file name, a lone dash.
TEST(RunTimeCommandLine, TheProgramsSwitchesRunAndAnythingElseEndsWithTheUsage) {
    const struct {
        std::vector<const char*> args;
        std::optional<int> exitCode;
    } cases[] = {
        {{}, std::nullopt},
        {{"--headless", "--admin-password"}, std::nullopt},
        {{"-Embedding", "/automation", "--HEADLESS"}, std::nullopt},
        {{"--bogus"}, 2},
        {{"headless"}, 2},
        {{"--admin-password=secret"}, 2},
        {{"--headless", "project.zvp"}, 2},
        {{"-"}, 2},
    };
    for (const auto& c : cases) {
        const Answer answer = AnswerFor(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(answer.exitCode, c.exitCode) << what;
        EXPECT_EQ(answer.out, "") << what;
        if (c.exitCode) EXPECT_NE(answer.err.find("usage: VelmoraRunTime"), std::string::npos) << what;
        else EXPECT_EQ(answer.err, "") << what;
    }
}

// Help wins over an unknown switch: --bogus alone gives 2, with --help it gives 0. rfind from
// position 0 tests only the start of the text.
TEST(RunTimeCommandLine, HelpAndVersionAnswerOnStandardOutputWhateverElseIsGiven) {
    for (const auto& args : {std::vector<const char*>{"--help"}, {"-h"}, {"--bogus", "--help"}}) {
        const Answer answer = AnswerFor(args);
        EXPECT_EQ(answer.exitCode, 0);
        EXPECT_EQ(answer.out.rfind("usage: VelmoraRunTime", 0), 0u) << answer.out;
        EXPECT_EQ(answer.err, "");
    }
    const Answer version = AnswerFor({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind(std::string("VelmoraRunTime ") + kVelmoraVersion + " (build ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace velmora
