/*
 * Builds fixed inputs for the script tests: a time point on today's local date, and tag states
 * whose first field is true for a memory tag and false for a device tag.
 */
#include "fake_script_host.h"

#include <ctime>

namespace velmora::testing {

std::chrono::system_clock::time_point TodayAt(int hour, int minute, int second, int milliseconds) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // With -1, mktime itself decides whether daylight saving applies at the new hour; the flag
    // taken from the current time might not hold then.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(milliseconds);
}

ScriptTagState MemoryTag(int type, std::string value, int quality) {
    return ScriptTagState{true, type, quality, std::move(value), 0};
}

ScriptTagState DeviceTag(int type, std::string value, int quality) {
    return ScriptTagState{false, type, quality, std::move(value), 0};
}

}  // namespace velmora::testing
