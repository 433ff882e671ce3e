#pragma once
// What a gateway's firmware takes before a project is sent to it: its tag
// limit by the version text, and only the firmware names of this system.
#include <string>
#include <string_view>

namespace velmora::client {

inline constexpr int kDefaultTagLimit = 2048;

// "Harrier" 2048, else "Kestrel" 512, else "Unicode" 1024, else 2048
// (substrings, letter case included).
int TagLimitOfVersion(std::string_view version);

// True when the name holds "Velmora" or "Merlin-MultiDev".
bool IsOwnFirmware(std::string_view name);

}  // namespace velmora::client
