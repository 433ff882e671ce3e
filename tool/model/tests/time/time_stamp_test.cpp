/*
 * Checks the calendar arithmetic, the text form and the clock reading of a time stamp, with fixed
 * dates from one helper and the C library's local time.
 */
#include "time/time_stamp.h"

#include <gtest/gtest.h>

#include <ctime>

namespace velmora::tool {
namespace {

CTimeStamp At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second,
              uint16_t milliseconds) {
    CTimeStamp stamp;
    stamp.Set({year, month, 0, day, hour, minute, second, milliseconds});
    return stamp;
}

TEST(TimeStamp, DayOfYearAndMillisecondsOfDay) {
    // Days count from 0: in the leap year 2000, 31 + 29 days precede 1 March, giving 60. 1900 is
    // no leap year, so the same date gives 59.
    EXPECT_EQ(At(2000, 3, 1, 0, 0, 0, 0).DayOfYear(), 60);
    EXPECT_EQ(At(1900, 3, 1, 0, 0, 0, 0).DayOfYear(), 59);
    EXPECT_EQ(At(2024, 12, 31, 0, 0, 0, 0).DayOfYear(), 365);
    EXPECT_EQ(At(2019, 1, 1, 0, 0, 0, 0).DayOfYear(), 0);
    EXPECT_EQ(At(2019, 1, 1, 23, 59, 59, 999).MillisecondsOfDay(), 86399999);
}

TEST(TimeStamp, PlainDateTimeText) {
    const CTimeStamp when = At(2019, 3, 5, 15, 4, 7, 6);
    EXPECT_EQ(when.FormatDateTime(false), "2019-03-05 15:04:07");
    EXPECT_EQ(when.FormatDateTime(true), "2019-03-05 15:04:07:006");
}

TEST(TimeStamp, NowReadsTheLocalClock) {
    const std::time_t before = std::time(nullptr);
    CTimeStamp now;
    now.Now();
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(now.Fields().year, local.tm_year + 1900);
    EXPECT_LT(now.Fields().milliseconds, 1000);
    // Both values must come from one reading: 15:04:07.006 is 54247006 ms, and 54247 % 60 gives
    // back 7.
    EXPECT_EQ(now.MillisecondsOfDay() / 1000 % 60, now.Fields().second);
}

}  // namespace
}  // namespace velmora::tool
