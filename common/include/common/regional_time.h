#pragma once
// Date and time texts in the order and style of the regional settings (the keys
// of a program's "intl" profile section), as the event logs show them.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

struct RegionalSettings {
    int iDate = 0;    // 0 month-day-year, 1 day-month-year, 2 year-month-day
    int iTime = 0;    // 0 12-hour clock with suffix, else 24-hour clock
    int iTLZero = 0;  // 1: hours with a leading zero
    std::string sDate = "-";  // one character
    std::string sTime = ":";  // one character
    std::string sShortDate = "M/d/yy";
    std::string s1159 = "am";
    std::string s2359 = "pm";
    // Joins month, day and two-digit year when iDate is none of 0, 1 and 2.
    std::string unknownOrderSeparator = "-";
};

// The runtime's defaults: "/" as the date separator, also for an unknown order.
RegionalSettings RunTimeRegionalDefaults();
// Section "intl" of a program's profile; a missing key keeps its default, texts
// are cut to their lengths (separators to one character).
RegionalSettings ReadRegionalSettings(std::string_view company, std::string_view application,
                                      const RegionalSettings& defaults = {});

// The settings with their derived widths, ready to format.
class CDateTimeFormat {
public:
    explicit CDateTimeFormat(RegionalSettings settings);

    const RegionalSettings& Settings() const { return m_settings; }
    int DayWidth() const { return m_dayWidth; }
    int MonthWidth() const { return m_monthWidth; }
    int YearWidth() const { return m_yearWidth; }
    // Characters a date and a time without seconds take at most.
    std::size_t DateLength() const { return m_yearWidth == 4 ? 10 : 8; }
    std::size_t TimeLength() const { return m_timeLength; }
    bool TwelveHourClock() const { return m_settings.iTime == 0; }

private:
    RegionalSettings m_settings;
    int m_dayWidth = 1;
    int m_monthWidth = 1;
    int m_yearWidth = 2;
    std::size_t m_timeLength = 5;
};

struct LocalTimeFields {
    uint16_t year = 1970;
    uint16_t month = 1;  // 1 to 12
    uint16_t dayOfWeek = 0;
    uint16_t day = 1;  // 1 to 31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

LocalTimeFields LocalTimeOf(std::chrono::system_clock::time_point when);

// No limit on the length of a formatted text.
inline constexpr std::size_t kUnboundedText = static_cast<std::size_t>(-1);

// A size not greater than the length the text may need gives size "#" characters instead.
std::string FormatRegionalDate(const CDateTimeFormat& format, const LocalTimeFields& time,
                               std::size_t size = kUnboundedText);
// The second is rounded by the milliseconds, carrying into minute and hour but never into the date.
std::string FormatRegionalTime(const CDateTimeFormat& format, const LocalTimeFields& time, bool withSeconds,
                               std::size_t size = kUnboundedText);

}  // namespace velmora
