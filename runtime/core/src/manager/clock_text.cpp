/*
 * Turns a clock text into checked date and time fields and finds the weekday of a date. Parsing
 * takes the six fields from left to right and checks their ranges only once the whole text has
 * been consumed. The leap-year and weekday rules both change from Julian to Gregorian in 1752.
 */
#include "manager/clock_text.h"


namespace velmora {
namespace {

bool IsLeap(int year, bool gregorian) {
    if (!gregorian) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsGregorian(int year, int month, int day) {
    if (year != 1752) return year > 1752;
    if (month != 9) return month > 9;
    return day >= 3;  // the days 3 to 13 September 1752 never existed; treated as Gregorian
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 1752 is a leap year in both calendars, so comparing the year alone is enough; 1700 is still
    // Julian and has a 29 February.
    if (month == 2 && IsLeap(year, year > 1752)) return 29;
    return kDays[month - 1];
}

}  // namespace

int DayOfWeek(int year, int month, int day) {
    // Zeller's congruence, h = 0 Saturday.
    int m = month;
    int y = year;
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const int k = ((y % 100) + 100) % 100;
    const int j = y / 100;
    int h;
    if (IsGregorian(year, month, day)) {
        // January and February count as months 13 and 14 of the year before. For 2024-02-29, k is
        // 23 and j is 20: 29 + 39 + 23 + 5 + 5 + 100 = 201, so h is 5 and the result 4, Thursday.
        h = (day + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
    } else {
        // 6 * j equals -j modulo 7 but adds instead of subtracting.
        h = (day + 13 * (m + 1) / 5 + k + k / 4 + 5 + 6 * j) % 7;
    }
    return ((h + 6) % 7 + 7) % 7;  // Sunday 0
}

std::optional<LocalDateTime> ParseClockText(std::string_view text) {
    LocalDateTime when;
    std::size_t at = 0;
    // Up to `most` digits, then the separator (none after the seconds).
    const auto field = [&](int& value, std::size_t most, char separator) {
        const std::size_t start = at;
        value = 0;
        while (at < text.size() && at - start < most && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + (text[at++] - '0');
        }
        // One digit is enough, so 2024-2-9 passes, but an empty field fails.
        if (at == start) return false;
        if (separator == '\0') return true;
        return at < text.size() && text[at++] == separator;
    };
    if (!field(when.year, 4, '-') || !field(when.month, 2, '-') || !field(when.day, 2, ' ') ||
        !field(when.hour, 2, ':') || !field(when.minute, 2, ':') || !field(when.second, 2, '\0')) {
        return std::nullopt;
    }
    // A fraction of a second may follow; it is not read.
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    }
    if (at != text.size()) return std::nullopt;
    if (when.year < 1 || when.month < 1 || when.month > 12 || when.day < 1 ||
        when.day > DaysInMonth(when.year, when.month) || when.hour > 23 || when.minute > 59 || when.second > 59) {
        return std::nullopt;
    }
    return when;
}

}  // namespace velmora
