#include "time/time_stamp.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>

namespace velmora::tool {
namespace {

constexpr std::array<int, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DayOfYearOf(const LocalTimeFields& t) {
    const int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
    const int leapDay = month > 2 && IsLeapYear(t.year) ? 1 : 0;
    return t.day - 1 + kDaysBeforeMonth[month - 1] + leapDay;
}

// The regional settings of the process, read once, and the lock of both format operations.
std::mutex& RegionalLock() {
    static std::mutex lock;
    return lock;
}

const CDateTimeFormat& ProcessFormat() {
    static std::optional<CDateTimeFormat> format;
    if (!format) format.emplace(RegionalSettings::ReadFromProfile());
    return *format;
}

std::string Number(const char* pattern, int value) {
    char text[16];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// "%.<width>d": at least width digits.
std::string Digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%.*d", width, value);
    return text;
}

struct ClockTime {
    int hour;
    int minute;
    int second;
};

// Milliseconds from 500 on round the second up, carrying into minute and hour.
ClockTime RoundedClock(const LocalTimeFields& t) {
    ClockTime clock{t.hour, t.minute, t.second};
    if (t.milliseconds < 500) return clock;
    if (++clock.second < 60) return clock;
    clock.second = 0;
    if (++clock.minute < 60) return clock;
    clock.minute = 0;
    if (++clock.hour == 24) clock.hour = 0;
    return clock;
}

}  // namespace

void CTimeStamp::Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    LocalTimeFields fields;
    fields.year = static_cast<uint16_t>(parts.tm_year + 1900);
    fields.month = static_cast<uint16_t>(parts.tm_mon + 1);
    fields.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    fields.day = static_cast<uint16_t>(parts.tm_mday);
    fields.hour = static_cast<uint16_t>(parts.tm_hour);
    fields.minute = static_cast<uint16_t>(parts.tm_min);
    fields.second = static_cast<uint16_t>(std::min(parts.tm_sec, 59));
    fields.milliseconds = static_cast<uint16_t>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    Set(fields);
}

void CTimeStamp::Set(const LocalTimeFields& fields) {
    m_time = fields;
    m_dayOfYear = DayOfYearOf(fields);
    m_millisecondsOfDay = ((fields.hour * 60 + fields.minute) * 60 + fields.second) * 1000 + fields.milliseconds;
}

std::string CTimeStamp::FormatDate(std::size_t size) const {
    std::lock_guard lock(RegionalLock());
    return FormatDate(ProcessFormat(), size);
}

std::string CTimeStamp::FormatTime(bool withSeconds, std::size_t size) const {
    std::lock_guard lock(RegionalLock());
    return FormatTime(ProcessFormat(), withSeconds, size);
}

std::string CTimeStamp::FormatDate(const CDateTimeFormat& format, std::size_t size) const {
    if (size <= format.DateLength()) return std::string(size, '#');
    const RegionalSettings& settings = format.Settings();
    const int year = format.YearWidth() == 2 ? m_time.year % 100 : m_time.year;
    const std::string month = Digits(m_time.month, format.MonthWidth());
    const std::string day = Digits(m_time.day, format.DayWidth());
    const std::string yearText = Digits(year, format.YearWidth());
    const std::string& sep = settings.sDate;
    switch (settings.iDate) {
    case 0:
        return month + sep + day + sep + yearText;
    case 1:
        return day + sep + month + sep + yearText;
    case 2:
        return yearText + sep + month + sep + day;
    default:
        return std::to_string(m_time.month) + "-" + Number("%02d", m_time.day) + "-" +
               Number("%02d", m_time.year % 100);
    }
}

std::string CTimeStamp::FormatTime(const CDateTimeFormat& format, bool withSeconds, std::size_t size) const {
    const std::size_t needed = format.TimeLength() + (withSeconds ? 3 : 0);
    if (size <= needed) return std::string(size, '#');
    const RegionalSettings& settings = format.Settings();
    ClockTime clock = RoundedClock(m_time);
    const bool afternoon = clock.hour >= 12;
    if (format.TwelveHourClock()) {
        if (clock.hour > 12) clock.hour -= 12;
        if (clock.hour == 0) clock.hour = 12;
    }
    std::string text = Number(settings.iTLZero == 1 ? "%02d" : "%2d", clock.hour) + settings.sTime +
                       Number("%02d", clock.minute);
    if (withSeconds) text += settings.sTime + Number("%02d", clock.second);
    if (format.TwelveHourClock()) text += " " + (afternoon ? settings.s2359 : settings.s1159);
    return text;
}

std::string CTimeStamp::FormatDateTime(bool withMilliseconds) const {
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d:%02d", m_time.year, m_time.month, m_time.day,
                  m_time.hour, m_time.minute, m_time.second);
    std::string result = text;
    if (withMilliseconds) result.append(":").append(Number("%03d", m_time.milliseconds));
    return result;
}

}  // namespace velmora::tool
