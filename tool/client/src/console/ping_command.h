#pragma once
// The ping of a gateway: the system's ping program with four echo requests,
// run from an argument vector; the target must be an address or host name,
// never an option.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::client {

inline constexpr std::chrono::milliseconds kPingLimit{20000};

// Letters, digits, "." and "-" only, at most 253 characters, not starting with "-".
bool IsPingTarget(std::string_view target);
// "ping -c 4 -w 10 <target>".
std::vector<std::string> PingArguments(const std::string& target);

}  // namespace velmora::client
