#pragma once
// Clock texts of the administration methods: "year-month-day hour:minute:second",
// decimal digits only, with one blank between date and time.
#include <optional>
#include <string_view>

#include "host/host_admin.h"

namespace velmora {

// The date and time of the text; none unless the whole text is the six fields
// (a fraction of a second, not read, may follow) and they form a valid date and time.
std::optional<LocalDateTime> ParseClockText(std::string_view text);

// Sunday 0 .. Saturday 6; Julian calendar before 3 September 1752, Gregorian from then on.
int DayOfWeek(int year, int month, int day);

}  // namespace velmora
