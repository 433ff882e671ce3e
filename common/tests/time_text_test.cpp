#include "common/time_text.h"

#include <ctime>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora
