/*
 * Finds two lines by name, converts them to bytes and derives the used memory and the load from
 * them.
 */
#include "host/meminfo_status.h"

#include <algorithm>
#include <charconv>

namespace velmora {
namespace {

// The kB figure of the line "<name>: <n> kB".
std::optional<uint64_t> KilobyteLine(std::string_view text, std::string_view name) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        // On a last line without a newline this passes the end of the text, which ends the loop.
        at = end + 1;
        // The colon must follow at once, so a longer name with the same beginning does not match.
        if (line.substr(0, name.size()) != name || line.substr(name.size(), 1) != ":") continue;
        line.remove_prefix(name.size() + 1);
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        uint64_t value = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // Anything but " kB" after the digits makes the line unreadable, as does a value that the
        // shift by 10 would overflow.
        if (error != std::errc() || std::string_view(rest, line.data() + line.size() - rest) != " kB" ||
            value > (UINT64_MAX >> 10)) {
            return std::nullopt;
        }
        return value << 10;
    }
    return std::nullopt;
}

}  // namespace

std::optional<MemoryStatus> MemoryStatusFromMeminfo(std::string_view text) {
    const std::optional<uint64_t> total = KilobyteLine(text, "MemTotal");
    const std::optional<uint64_t> available = KilobyteLine(text, "MemAvailable");
    if (!total || !available || *total == 0) return std::nullopt;
    MemoryStatus status;
    status.totalBytes = *total;
    // The minimum keeps the unsigned difference from wrapping if more is available than the total.
    status.usedBytes = *total - std::min(*total, *available);
    // Rounds down: 10240 kB used of 16384 kB is 62.5, given as 62.
    status.loadPercent = static_cast<uint32_t>(status.usedBytes * 100 / *total);
    return status;
}

}  // namespace velmora
