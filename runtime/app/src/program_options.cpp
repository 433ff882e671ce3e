/*
 * Recognises the program's switches and decides from them and the display variables how the
 * program runs. SwitchName strips the prefix and the names are then compared without regard to
 * letter case; the administrator option alone is compared exactly here. Nothing is kept between
 * calls: each question scans the arguments again.
 */
#include "program_options.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "first_administrator.h"

namespace velmora {
namespace {

constexpr const char* kUsage =
    "usage: VelmoraRunTime [--headless] [--admin-password] [-Embedding | -Automation]\n"
    "Runs the gateway on the project that the configuration tool's profile names\n"
    "([Recent File List] File1 in $XDG_CONFIG_HOME/Velmora-Tessaly/Velmora.ini).\n"
    "  --headless        no window: log lines go to standard output (also without a display)\n"
    "  --admin-password  make \"admin\" a web administrator, with the password in\n"
    "                    VELMORA_ADMIN_PASSWORD or else a random one printed once\n"
    "  -Embedding, -Automation\n"
    "                    start minimised, without a message box when already running\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n";

constexpr const char* kHeadless = "headless";
constexpr const char* kEmbedding = "Embedding";
constexpr const char* kAutomation = "Automation";
constexpr const char* kSwitches[] = {kHeadless, kEmbedding, kAutomation};

// The switch without its leading "-", "--" or "/".
const char* SwitchName(const char* arg) {
    // At most two characters go: "--headless", "-headless" and "/headless" all give "headless". A
    // word without a prefix comes back unchanged, so IsRunTimeSwitch checks the first character
    // itself.
    if (*arg == '-' || *arg == '/') ++arg;
    if (*arg == '-') ++arg;
    return arg;
}

bool HasSwitch(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (strcasecmp(SwitchName(argv[i]), name) == 0) return true;
    }
    return false;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty text counts as not set.
    return value && *value;
}

// A switch of the program: "-", "--" or "/" and a switch name in any letter case.
bool IsRunTimeSwitch(std::string_view argument) {
    if (argument == kAdminPasswordOption) return true;
    if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) return false;
    // The copy supplies the terminating zero that strcasecmp needs and a string_view does not
    // promise.
    const std::string text(argument);
    for (const char* name : kSwitches) {
        if (strcasecmp(SwitchName(text.c_str()), name) == 0) return true;
    }
    return false;
}

}  // namespace

ProgramCommandLine RunTimeCommandLine() { return {"VelmoraRunTime", kUsage, IsRunTimeSwitch}; }

bool IsSilent(int argc, char** argv) {
    return HasSwitch(argc, argv, kEmbedding) || HasSwitch(argc, argv, kAutomation);
}

bool RunsHeadless(int argc, char** argv) {
    // One display variable is enough for the window: with only WAYLAND_DISPLAY set, this is false
    // unless the switch is given.
    return HasSwitch(argc, argv, kHeadless) || (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"));
}

}  // namespace velmora
