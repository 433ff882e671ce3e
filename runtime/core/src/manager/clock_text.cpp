#include "manager/clock_text.h"

#include <cstdio>
#include <string>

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
        h = (day + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
    } else {
        h = (day + 13 * (m + 1) / 5 + k + k / 4 + 5 + 6 * j) % 7;
    }
    return ((h + 6) % 7 + 7) % 7;  // Sunday 0
}

std::optional<LocalDateTime> ParseClockText(std::string_view text) {
    const std::string copy(text.substr(0, 64));
    LocalDateTime when;
    // What follows the seconds (a fraction, say) is not read.
    const int fields = std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d", &when.year, &when.month, &when.day,
                                   &when.hour, &when.minute, &when.second);
    if (fields != 6) return std::nullopt;
    if (when.year < 1 || when.year > 9999 || when.month < 1 || when.month > 12 || when.day < 1 ||
        when.day > DaysInMonth(when.year, when.month) || when.hour < 0 || when.hour > 23 || when.minute < 0 ||
        when.minute > 59 || when.second < 0 || when.second > 59) {
        return std::nullopt;
    }
    return when;
}

}  // namespace velmora
