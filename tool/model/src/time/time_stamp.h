#pragma once
// A local time with its date and time texts in the order and style of the
// regional settings, as the event log shows them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/regional_time.h"

namespace velmora::tool {

class CTimeStamp {
public:
    // No limit on the length of a formatted text.
    static constexpr std::size_t kUnbounded = kUnboundedText;

    // Reads the local time.
    void Now();
    void Set(const LocalTimeFields& fields);

    const LocalTimeFields& Fields() const { return m_time; }
    int32_t MillisecondsOfDay() const { return m_millisecondsOfDay; }
    // 0 for 1 January.
    int32_t DayOfYear() const { return m_dayOfYear; }

    // Date and time by the process-wide regional settings, read from the
    // tool's profile on first use. A size not greater than the length the text
    // may need gives size "#" characters instead.
    std::string FormatDate(std::size_t size = kUnbounded) const;
    std::string FormatTime(bool withSeconds, std::size_t size = kUnbounded) const;
    // The same by the given settings.
    std::string FormatDate(const CDateTimeFormat& format, std::size_t size = kUnbounded) const;
    std::string FormatTime(const CDateTimeFormat& format, bool withSeconds, std::size_t size = kUnbounded) const;

    // "%02d-%02d-%02d %02d:%02d:%02d", with milliseconds ":%03d" appended.
    std::string FormatDateTime(bool withMilliseconds) const;

private:
    LocalTimeFields m_time;
    int32_t m_millisecondsOfDay = 0;
    int32_t m_dayOfYear = 0;
};

}  // namespace velmora::tool
