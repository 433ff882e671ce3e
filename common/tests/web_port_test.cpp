#include "common/web_port.h"

#include <optional>

#include <gtest/gtest.h>

#include "common/profile_store.h"
#include "temp_config_home.h"

namespace velmora {
namespace {

TEST(WebPort, ChoicesOneAndTwoGive81And8080AndEveryOtherChoice80) {
    const struct {
        int whichPort;
        int port;
    } cases[] = {{0, 80}, {1, 81}, {2, 8080}, {3, 80}, {4, 80}, {5, 80}, {-1, 80}, {8080, 80}};
    for (const auto& c : cases) EXPECT_EQ(WebPortOfChoice(c.whichPort), c.port) << c.whichPort;
}

TEST(WebPort, TheRunTimeProfilesPortWinsWhenItIsAPort) {
    testing::TempConfigHome home;
    const struct {
        std::optional<uint32_t> stored;
        int whichPort;
        int port;
    } cases[] = {{std::nullopt, 2, 8080}, {5555, 2, 5555}, {5555, 3, 5555}, {0, 1, 81}, {70000, 4, 80}};
    for (const auto& c : cases) {
        if (c.stored)
            WriteRegDword(kRunTimeCompany, kRunTimeApplication, "WebServer", "Port", *c.stored);
        else
            WriteRegString(kRunTimeCompany, kRunTimeApplication, "WebServer", std::string_view("Port"), std::nullopt);
        EXPECT_EQ(ServedWebPort(c.whichPort), c.port) << (c.stored ? *c.stored : 0u) << ", choice " << c.whichPort;
    }
}

}  // namespace
}  // namespace velmora
