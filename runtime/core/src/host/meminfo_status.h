#pragma once
// The memory status from the text of /proc/meminfo: MemTotal, and MemAvailable
// as the memory still available (the page cache counts as available).
#include <optional>
#include <string_view>

#include "host/host_admin.h"

namespace velmora {

// None when either line is missing or unreadable.
std::optional<MemoryStatus> MemoryStatusFromMeminfo(std::string_view text);

}  // namespace velmora
