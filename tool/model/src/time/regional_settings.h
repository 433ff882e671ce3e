#pragma once
// The regional date and time settings that the event log's texts follow, and
// the widths and lengths derived from them.
#include <cstddef>
#include <string>

namespace velmora::tool {

struct RegionalSettings {
    int iDate = 0;    // 0 month-day-year, 1 day-month-year, 2 year-month-day
    int iTime = 0;    // 0 12-hour clock with suffix, else 24-hour clock
    int iTLZero = 0;  // 1: hours with a leading zero
    std::string sDate = "-";  // one character
    std::string sTime = ":";  // one character
    std::string sShortDate = "M/d/yy";
    std::string s1159 = "am";
    std::string s2359 = "pm";

    // Section "intl" of the tool's profile; a missing key keeps its default,
    // texts are cut to their lengths (separators to one character).
    static RegionalSettings ReadFromProfile();
};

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

}  // namespace velmora::tool
