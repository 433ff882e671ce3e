/*
 * Checks a ping target and builds the argument vector for it.
 */
#include "console/ping_command.h"

namespace velmora::client {
namespace {
constexpr std::size_t kMaxHostName = 253;
}

bool IsPingTarget(std::string_view target) {
    if (target.empty() || target.size() > kMaxHostName || target.front() == '-') return false;
    for (const char c : target) {
        // Plain ASCII ranges keep the answer independent of the locale.
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '.' && c != '-') return false;
    }
    return true;
}

// The 10 second deadline lets ping end by itself before the 20 seconds of kPingLimit.
std::vector<std::string> PingArguments(const std::string& target) { return {"ping", "-c", "4", "-w", "10", target}; }

}  // namespace velmora::client
