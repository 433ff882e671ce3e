#include "common/time_text.h"

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "support/time_zone_override.h"

namespace velmora {
namespace {

SystemTime LocalMoment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST(TimeText, FormsPadEverythingButTheYear) {
    const SystemTime when = LocalMoment(2019, 3, 2, 9, 5, 3);
    EXPECT_EQ(FormatLocalTimeIso(when), "2019-03-02T09:05:03Z");
    EXPECT_EQ(FormatRunLocalTime(when), "2019-03-02T09:05:03");
    EXPECT_EQ(FormatFileTime(when), "2019-03-02 09:05:03");
}

// The cache must give the C library's parts for every moment, also in zones
// whose offset changes (summer time, a half-hour zone, a zone that moved its
// offset by minutes) and on either side of each change.
TEST(LocalTimeCache, GivesTheCLibraryPartsAcrossOffsetChanges) {
    testing::CTimeZoneOverride timeZone("UTC");
    const std::time_t starts[] = {
        1711846800 - 7200,  // the last Sunday of March 2024, 01:00 UTC: Europe's spring change
        1729990800 - 7200,  // the last Sunday of October 2024: the autumn change
        1710054000 - 7200,  // the second Sunday of March 2024, 07:00 UTC: America's spring change
        -2840140800,        // 1880: local mean times before standard time
        0,
    };
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe",
                             "Europe/Amsterdam", "Pacific/Chatham"}) {
        timeZone.Set(zone);
        for (const std::time_t start : starts) {
            CLocalTimeCache cache;
            for (std::time_t t = start; t < start + 4 * 3600; t += 37) {
                const SystemTime when = std::chrono::system_clock::from_time_t(t);
                const LocalTimeParts cached = cache.Convert(when);
                const LocalTimeParts direct = LocalTimePartsOf(when);
                ASSERT_EQ(FormatRunLocalTime(cached), FormatRunLocalTime(direct)) << zone << " at " << t;
            }
        }
    }
}

TEST(LocalTimeCache, FollowsAZoneSetLater) {
    const SystemTime when = std::chrono::system_clock::from_time_t(1709618828);  // 2024-03-05 06:07:08 UTC
    testing::CTimeZoneOverride timeZone("UTC");
    CLocalTimeCache cache;
    EXPECT_EQ(FormatRunLocalTime(cache.Convert(when)), "2024-03-05T06:07:08");
    timeZone.Set("Asia/Kolkata");
    std::string text;
    for (unsigned i = 0; i <= CLocalTimeCache::kUsesPerCheck; ++i) text = FormatRunLocalTime(cache.Convert(when));
    EXPECT_EQ(text, "2024-03-05T11:37:08");
}

}  // namespace
}  // namespace velmora
