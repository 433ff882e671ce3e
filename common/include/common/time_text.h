#pragma once
// Local time texts of both programs.
#include <chrono>
#include <string>

namespace velmora {

using SystemTime = std::chrono::system_clock::time_point;

// "%d-%02d-%02dT%02d:%02d:%02dZ" (local time despite the Z).
std::string FormatLocalTimeIso(SystemTime when = std::chrono::system_clock::now());
// "%d-%02d-%02dT%02d:%02d:%02d".
std::string FormatRunLocalTime(SystemTime when = std::chrono::system_clock::now());
// "%d-%02d-%02d %02d:%02d:%02d".
std::string FormatFileTime(SystemTime when);

// Sets up the C library's time zone once, before any thread reads local time.
// An unset TZ is pinned to the zone file the library would read anyway, so
// later local time conversions find the zone unchanged instead of reloading it.
void SetUpLocalTimeZone();

}  // namespace velmora
