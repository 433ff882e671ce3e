#include "time/time_stamp.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>

#include "common/profile_store.h"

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
    if (!format) format.emplace(ReadRegionalSettings(kToolCompany, kToolApplication));
    return *format;
}

}  // namespace

void CTimeStamp::Now() { Set(LocalTimeOf(std::chrono::system_clock::now())); }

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
    return FormatRegionalDate(format, m_time, size);
}

std::string CTimeStamp::FormatTime(const CDateTimeFormat& format, bool withSeconds, std::size_t size) const {
    return FormatRegionalTime(format, m_time, withSeconds, size);
}

std::string CTimeStamp::FormatDateTime(bool withMilliseconds) const {
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d:%02d", m_time.year, m_time.month, m_time.day,
                  m_time.hour, m_time.minute, m_time.second);
    std::string result = text;
    if (withMilliseconds) {
        char milliseconds[8];
        std::snprintf(milliseconds, sizeof milliseconds, ":%03d", m_time.milliseconds);
        result += milliseconds;
    }
    return result;
}

}  // namespace velmora::tool
