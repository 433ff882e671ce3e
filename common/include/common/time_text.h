#pragma once
// Local time texts of both programs.
#include <chrono>
#include <cstdint>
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

// The parts of a local time as the texts above print them (the seconds as the
// C library gives them, 60 in a leap second).
struct LocalTimeParts {
    int year = 1970;
    int month = 1;   // 1-12
    int day = 1;     // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const LocalTimeParts&) const = default;
};

// The local time of a moment as the C library gives it.
LocalTimeParts LocalTimePartsOf(SystemTime when);
// "%d-%02d-%02dT%02d:%02d:%02d" of the parts.
std::string FormatRunLocalTime(const LocalTimeParts& fields);

// Local times of many moments without asking the C library for each (it takes
// a process-wide lock every time): the offset from UTC is taken for an hour of
// moments and used for that hour while it is the same at both of its ends, so
// the parts are exactly the C library's. The cached hour is checked again after
// kUsesPerCheck conversions, so that a time zone set later is followed. A
// moment in the second converted last gets that second's parts again.
class CLocalTimeCache {
public:
    static constexpr unsigned kUsesPerCheck = 1000;

    LocalTimeParts Convert(SystemTime when);

private:
    int64_t m_hour = 0;     // seconds since 1970 at the start of the cached hour
    int64_t m_offset = 0;   // local minus UTC seconds throughout that hour
    unsigned m_usesLeft = 0;  // 0: nothing cached
    int64_t m_second = 0;     // the second converted last through the cached hour
    LocalTimeParts m_parts;   // and its parts
};

// FormatRunLocalTime of many moments through one CLocalTimeCache; the text of
// the last second asked for is kept, as replies often repeat it.
class CRunLocalTimeTexts {
public:
    const std::string& Text(SystemTime when);

private:
    CLocalTimeCache m_times;
    LocalTimeParts m_parts;
    std::string m_text;
};

}  // namespace velmora
