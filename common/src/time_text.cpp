/*
 * Turns system clock moments into local calendar parts and into texts such as 2024-03-05T07:08:09.
 * Moments are cut to whole seconds since 1970 and broken down either by localtime_r or by calendar
 * arithmetic on a known offset from UTC. The caching converter uses localtime_r only to learn the
 * offset of an hour and computes the parts within that hour itself. The text cache sits on top of
 * it and formats again only when the parts change. The time zone has to be set up before the first
 * conversion, since an offset once learned is reused.
 */
#include "common/time_text.h"

#include <charconv>
#include <cstdlib>
#include <ctime>

namespace velmora {
namespace {

constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerDay = 86400;

// Rounds down for negative values too, so moments before 1970 fall into the hour or day that
// contains them: FloorDiv(-1, 3600) is -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

int64_t SecondsOf(SystemTime when) { return static_cast<int64_t>(std::chrono::system_clock::to_time_t(when)); }

LocalTimeParts FieldsOf(const std::tm& t) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

LocalTimeParts LocalTimeAt(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&t, &parts);
    return FieldsOf(parts);
}

// The parts of seconds since 1970 read as UTC, by the civil calendar.
LocalTimeParts CivilTimeAt(int64_t seconds) {
    const std::chrono::sys_days days{std::chrono::days{FloorDiv(seconds, kSecondsPerDay)}};
    const std::chrono::year_month_day date{days};
    // Stays within 0 to 86399 even for negative seconds, because the day was rounded down: -1
    // gives day -1 and second 86399, which is 23:59:59.
    const int64_t inDay = seconds - FloorDiv(seconds, kSecondsPerDay) * kSecondsPerDay;
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(inDay / 3600),
            static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60)};
}

// Seconds since 1970 of the parts read as UTC.
int64_t CivilSeconds(const LocalTimeParts& f) {
    const std::chrono::sys_days days{std::chrono::year{f.year} / std::chrono::month{static_cast<unsigned>(f.month)} /
                                     std::chrono::day{static_cast<unsigned>(f.day)}};
    return static_cast<int64_t>(days.time_since_epoch().count()) * kSecondsPerDay + f.hour * 3600 + f.minute * 60 +
           f.second;
}

// The local offset from UTC at a moment, as its local parts show it.
int64_t OffsetAt(int64_t seconds) { return CivilSeconds(LocalTimeAt(seconds)) - seconds; }

void AppendTwoDigits(std::string& text, int value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
}

std::string Format(const LocalTimeParts& f, char dateTimeSeparator, const char* suffix) {
    std::string text;
    text.reserve(24);
    char year[12];
    // The year is written with as many digits as it has, without padding; the other fields take
    // two digits each.
    const auto end = std::to_chars(year, year + sizeof year, f.year).ptr;
    text.append(year, end);
    text += '-';
    AppendTwoDigits(text, f.month);
    text += '-';
    AppendTwoDigits(text, f.day);
    text += dateTimeSeparator;
    AppendTwoDigits(text, f.hour);
    text += ':';
    AppendTwoDigits(text, f.minute);
    text += ':';
    AppendTwoDigits(text, f.second);
    text += suffix;
    return text;
}

}  // namespace

LocalTimeParts LocalTimePartsOf(SystemTime when) { return LocalTimeAt(SecondsOf(when)); }

std::string FormatRunLocalTime(const LocalTimeParts& fields) { return Format(fields, 'T', ""); }

std::string FormatLocalTimeIso(SystemTime when) { return Format(LocalTimePartsOf(when), 'T', "Z"); }
std::string FormatRunLocalTime(SystemTime when) { return Format(LocalTimePartsOf(when), 'T', ""); }
std::string FormatFileTime(SystemTime when) { return Format(LocalTimePartsOf(when), ' ', ""); }

LocalTimeParts CLocalTimeCache::Convert(SystemTime when) {
    const int64_t seconds = SecondsOf(when);
    // A positive use count also tells that m_second and m_parts hold a finished conversion.
    if (m_usesLeft > 0 && seconds == m_second) {
        --m_usesLeft;
        return m_parts;
    }
    const int64_t hour = FloorDiv(seconds, kSecondsPerHour) * kSecondsPerHour;
    if (m_usesLeft == 0 || hour != m_hour) {
        // With no uses left, an hour that turns out to change its offset leaves nothing cached,
        // and the next call checks again.
        m_usesLeft = 0;
        const int64_t offset = OffsetAt(hour);
        // An hour with a change of offset (or a leap second) is asked second by second.
        if (offset != OffsetAt(hour + kSecondsPerHour - 1)) return LocalTimeAt(seconds);
        m_hour = hour;
        m_offset = offset;
        // Each answer from the cache costs one use, repeated seconds included, so the offset is
        // asked for again after kUsesPerCheck conversions even within the same hour.
        m_usesLeft = kUsesPerCheck;
    }
    --m_usesLeft;
    m_second = seconds;
    // The shifted moment read as UTC gives the local parts: second 1800 with an offset of 3600
    // becomes 5400, which is 01:30:00.
    m_parts = CivilTimeAt(seconds + m_offset);
    return m_parts;
}

// The returned reference is to the member text, so its content changes with a later call for
// another second.
const std::string& CRunLocalTimeTexts::Text(SystemTime when) {
    const LocalTimeParts parts = m_times.Convert(when);
    if (m_text.empty() || !(parts == m_parts)) {
        m_text = FormatRunLocalTime(parts);
        m_parts = parts;
    }
    return m_text;
}

void SetUpLocalTimeZone() {
    // The last argument 0 keeps a TZ that the environment already sets. tzset has to follow, as
    // localtime_r is not required to read TZ itself.
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

}  // namespace velmora
