#pragma once
// Numeric views of a TagValue. Conversions from double never have undefined
// behaviour: NaN gives 0 and values beyond the target's range saturate.
#include <cmath>
#include <concepts>
#include <limits>
#include <string_view>

#include "project/tag_value.h"

namespace velmora {

// Truncates toward zero into T; NaN gives 0, out-of-range values give T's bound.
template <std::integral T>
T DoubleToInteger(double number) {
    using Limits = std::numeric_limits<T>;
    if (std::isnan(number)) return 0;
    // Both bounds are 0 or powers of two, so the comparisons are exact.
    if (number <= static_cast<double>(Limits::min())) return Limits::min();
    if (number >= std::ldexp(1.0, Limits::digits)) return Limits::max();
    return static_cast<T>(number);
}

// A double into float range: beyond it saturates at the largest finite float;
// NaN and infinities stay what they are.
float DoubleToFloat(double number);

// The value as a number: Boolean, Word and DWord unsigned, Short and Long
// signed, Float, Double, a String's text read as a decimal number (none reads 0).
// Other types read 0.
double ValueAsDouble(const TagValue& source);

// Stores the number in the target's own type (Boolean: 1 when not 0). A String
// or another type is left unchanged.
void SetValueFromDouble(TagValue& target, double number);

// Stores the integer in the target's own type, truncated to its width (Boolean:
// 1 when the low byte is not 0); Float and Double take the number. A String or
// another type is left unchanged.
void SetValueFromInteger(TagValue& target, long long number);

// A number text into the target's own type: integer types as atoi/atol read it
// (no digits give 0), Float and Double as atof. A String or another type is left unchanged.
void SetValueFromNumberText(TagValue& target, std::string_view text);

}  // namespace velmora
