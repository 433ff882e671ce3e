// The command line and the display decide the program's mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program_options.h"

namespace velmora {
namespace {

class ProgramOptions : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
    }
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
    EXPECT_TRUE(Headless({"-Embedding", "--HEADLESS"}));
    ::unsetenv("DISPLAY");
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_FALSE(Headless({"--headlessx"}));
    ::setenv("WAYLAND_DISPLAY", "", 1);
    EXPECT_TRUE(Headless({}));
}

TEST_F(ProgramOptions, SilentForEmbeddingOrAutomation) {
    EXPECT_TRUE(Silent({"-Embedding"}));
    EXPECT_TRUE(Silent({"/automation"}));
    EXPECT_TRUE(Silent({"--headless", "--Embedding"}));
    EXPECT_FALSE(Silent({"--headless"}));
    EXPECT_FALSE(Silent({}));
}

}  // namespace
}  // namespace velmora
