/*
 * Formats local dates and times by regional settings from the "intl" section of a profile.
 * ReadRegionalSettings lays the stored values over defaults, and CDateTimeFormat derives field
 * widths and text lengths from them once. LocalTimeOf splits a clock time into fields, which the
 * two format functions then lay out. A target size too small for the text yields number signs
 * instead of a cut value.
 */
#include "common/regional_time.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "common/profile_store.h"
#include "common/utf8_text.h"

namespace velmora {
namespace {

constexpr const char* kSection = "intl";
// Longer patterns and suffixes are cut to these limits, not rejected.
constexpr std::size_t kShortDateChars = 15;
constexpr std::size_t kSuffixChars = 7;

// Counts over the whole pattern and in both cases, so "M" and "m" are the same letter here. The
// argument must be a lower-case ASCII letter.
int CountLetter(const std::string& pattern, char lower) {
    const char upper = static_cast<char>(lower - 'a' + 'A');
    return static_cast<int>(std::count_if(pattern.begin(), pattern.end(), [&](char c) { return c == lower || c == upper; }));
}

std::string Number(const char* pattern, int value) {
    char text[16];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// "%.<width>d": at least width digits.
std::string Digits(int value, int width) {
    char text[16];
    // The precision pads but does not cut: 7 at width 2 gives "07", while 2024 at width 2 stays
    // "2024". A two-digit year must therefore be reduced by the caller first.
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
    // For example, 10:59:59.500 becomes 11:00:00, and 23:59:59.500 wraps to 0:00:00.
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

RegionalSettings RunTimeRegionalDefaults() {
    RegionalSettings settings;
    settings.sDate = "/";
    settings.unknownOrderSeparator = "/";
    return settings;
}

RegionalSettings ReadRegionalSettings(std::string_view company, std::string_view application,
                                      const RegionalSettings& defaults) {
    const auto number = [&](const char* name, int defaultValue) {
        // The default passes through uint32_t and back, so a negative one returns unchanged.
        return static_cast<int>(
            ReadRegDword(company, application, kSection, name, static_cast<uint32_t>(defaultValue)));
    };
    const auto text = [&](const char* name, const std::string& defaultValue, std::size_t maxChars) {
        return Utf8Prefix(ReadRegString(company, application, kSection, name, defaultValue), maxChars);
    };
    // A separator is one character; an empty one keeps the default.
    const auto separator = [&](const char* name, const std::string& defaultValue) {
        const std::string read = text(name, defaultValue, 1);
        return read.empty() ? defaultValue : read;
    };
    // Starting from a copy keeps the defaults of fields that are not read below, such as
    // unknownOrderSeparator.
    RegionalSettings settings = defaults;
    settings.iDate = number("iDate", defaults.iDate);
    settings.iTime = number("iTime", defaults.iTime);
    settings.iTLZero = number("iTLZero", defaults.iTLZero);
    settings.sDate = separator("sDate", defaults.sDate);
    settings.sTime = separator("sTime", defaults.sTime);
    settings.sShortDate = text("sShortDate", defaults.sShortDate, kShortDateChars);
    settings.s1159 = text("s1159", defaults.s1159, kSuffixChars);
    settings.s2359 = text("s2359", defaults.s2359, kSuffixChars);
    return settings;
}

CDateTimeFormat::CDateTimeFormat(RegionalSettings settings) : m_settings(std::move(settings)) {
    // "d.M.yyyy" gives widths 1, 1 and 4, and "dd/MM/yy" gives 2, 2 and 2. Any other count falls
    // to the wider form, so an empty pattern gives 2, 2 and 4. The member is read because the
    // parameter has been moved from.
    m_dayWidth = CountLetter(m_settings.sShortDate, 'd') == 1 ? 1 : 2;
    m_monthWidth = CountLetter(m_settings.sShortDate, 'm') == 1 ? 1 : 2;
    m_yearWidth = CountLetter(m_settings.sShortDate, 'y') == 2 ? 2 : 4;
    if (TwelveHourClock()) {
        // Adds one space and the longer of the two suffixes, so morning and afternoon times ask
        // for the same room.
        m_timeLength += 1 + std::max(Utf8Length(m_settings.s1159), Utf8Length(m_settings.s2359));
    }
}

LocalTimeFields LocalTimeOf(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(when);
    std::tm parts{};
    // localtime_r writes into the caller's structure, unlike localtime, whose shared buffer
    // another thread could overwrite.
    localtime_r(&seconds, &parts);
    LocalTimeFields fields;
    fields.year = static_cast<uint16_t>(parts.tm_year + 1900);
    fields.month = static_cast<uint16_t>(parts.tm_mon + 1);
    fields.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    fields.day = static_cast<uint16_t>(parts.tm_mday);
    fields.hour = static_cast<uint16_t>(parts.tm_hour);
    fields.minute = static_cast<uint16_t>(parts.tm_min);
    // tm_sec can be 60 in a leap second; it is held at 59 to stay a normal clock value.
    fields.second = static_cast<uint16_t>(std::min(parts.tm_sec, 59));
    const auto sinceSecond = duration_cast<milliseconds>(when - system_clock::from_time_t(seconds)).count();
    // Before 1970 the conversion to whole seconds may round up toward the epoch, which makes the
    // rest negative; it is then held at 0.
    fields.milliseconds = static_cast<uint16_t>(std::clamp<long long>(sinceSecond, 0, 999));
    return fields;
}

std::string FormatRegionalDate(const CDateTimeFormat& format, const LocalTimeFields& time, std::size_t size) {
    // The size must exceed the text length by at least one: for a length of 10, size 11 gives the
    // date and size 10 gives ten number signs.
    if (size <= format.DateLength()) return std::string(size, '#');
    const RegionalSettings& settings = format.Settings();
    const int year = format.YearWidth() == 2 ? time.year % 100 : time.year;
    const std::string month = Digits(time.month, format.MonthWidth());
    const std::string day = Digits(time.day, format.DayWidth());
    const std::string yearText = Digits(year, format.YearWidth());
    const std::string& sep = settings.sDate;
    switch (settings.iDate) {
    case 0:
        return month + sep + day + sep + yearText;
    case 1:
        return day + sep + month + sep + yearText;
    case 2:
        return yearText + sep + month + sep + day;
    default: {
        const std::string& fixed = settings.unknownOrderSeparator;
        // An unknown order ignores the derived widths: 7 March 2024 with "/" gives "3/07/24".
        return std::to_string(time.month) + fixed + Number("%02d", time.day) + fixed + Number("%02d", time.year % 100);
    }
    }
}

std::string FormatRegionalTime(const CDateTimeFormat& format, const LocalTimeFields& time, bool withSeconds,
                               std::size_t size) {
    // The 3 covers a separator and two digits for the seconds.
    const std::size_t needed = format.TimeLength() + (withSeconds ? 3 : 0);
    if (size <= needed) return std::string(size, '#');
    const RegionalSettings& settings = format.Settings();
    ClockTime clock = RoundedClock(time);
    // Taken after rounding, so 11:59:59.700 counts as afternoon, and before the hour is reduced,
    // which would lose the distinction.
    const bool afternoon = clock.hour >= 12;
    if (format.TwelveHourClock()) {
        // Hour 13 becomes 1, 12 stays 12 and 0 becomes 12.
        if (clock.hour > 12) clock.hour -= 12;
        if (clock.hour == 0) clock.hour = 12;
    }
    // Without the leading zero, a one-digit hour is padded with a space, so the time keeps its
    // width.
    std::string text = Number(settings.iTLZero == 1 ? "%02d" : "%2d", clock.hour) + settings.sTime +
                       Number("%02d", clock.minute);
    if (withSeconds) text += settings.sTime + Number("%02d", clock.second);
    if (format.TwelveHourClock()) text += " " + (afternoon ? settings.s2359 : settings.s1159);
    return text;
}

}  // namespace velmora
