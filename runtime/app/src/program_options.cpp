#include "program_options.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace velmora {
namespace {

// The switch without its leading "-", "--" or "/".
const char* SwitchName(const char* arg) {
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
    return value && *value;
}

}  // namespace

bool IsSilent(int argc, char** argv) {
    return HasSwitch(argc, argv, "Embedding") || HasSwitch(argc, argv, "Automation");
}

bool RunsHeadless(int argc, char** argv) {
    return HasSwitch(argc, argv, "headless") || (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"));
}

}  // namespace velmora
