#pragma once
// Clock texts of the administration methods: "%d-%d-%d %d:%d:%d".
#include <optional>
#include <string_view>

#include "host/host_admin.h"

namespace velmora {

// The date and time of the text; none unless all six fields are read and form
// a valid date and time. Text after the seconds is ignored.
std::optional<LocalDateTime> ParseClockText(std::string_view text);

// Sunday 0 .. Saturday 6; Julian calendar before 3 September 1752, Gregorian from then on.
int DayOfWeek(int year, int month, int day);

}  // namespace velmora
