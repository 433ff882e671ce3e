/*
 * Checks a text strictly before it is written, without changing the tag. CheckValueText picks the
 * bounds from the tag's type, and CheckIntegerType then chooses between bit field, scaled number
 * and plain integer. Text that does not parse is reported before the range is looked at, and
 * scaled numbers are compared as raw values.
 */
#include "command/value_text_check.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/tag_scaling.h"
#include "project/run_tag.h"

namespace velmora {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view NumberPart(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // from_chars accepts a leading minus but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text;
}

// The whole text as a T: none with kBadType or kOutOfRange set in fault.
template <typename T>
bool ParseNumber(std::string_view text, T& value, ValueTextFault& fault) {
    text = NumberPart(text);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // This test comes before the range test, so "12abc" is a bad type. On overflow from_chars
    // still moves ptr past the digits, so "99999999999999999999" passes here and is reported as
    // out of range below.
    if (text.empty() || ptr != end || ec == std::errc::invalid_argument) {
        fault = ValueTextFault::kBadType;
        return false;
    }
    if (ec == std::errc::result_out_of_range) {
        fault = ValueTextFault::kOutOfRange;
        return false;
    }
    return true;
}

ValueTextFault CheckInteger(std::string_view text, long long lowest, long long highest) {
    long long value = 0;
    ValueTextFault fault = ValueTextFault::kNone;
    if (!ParseNumber(text, value, fault)) return fault;
    return value < lowest || value > highest ? ValueTextFault::kOutOfRange : ValueTextFault::kNone;
}

// A number whose raw value, truncated toward zero, lies within the bounds.
ValueTextFault CheckReal(const CRunTag& tag, std::string_view text, double lowest, double highest, bool truncate) {
    double value = 0;
    ValueTextFault fault = ValueTextFault::kNone;
    if (!ParseNumber(text, value, fault)) return fault;
    if (tag.Scaling()) value = tag.Scaling()->ToRaw(value);
    // Truncation comes before the comparison, so a raw 65535.9 still fits a Word and -0.9 counts
    // as 0.
    if (truncate) value = std::trunc(value);
    // from_chars also parses "nan" and "inf" for a double. NaN would pass both comparisons, as
    // each is false for it, so isfinite has to catch it.
    if (!std::isfinite(value) || value < lowest || value > highest) return ValueTextFault::kOutOfRange;
    return ValueTextFault::kNone;
}

template <typename T>
ValueTextFault CheckIntegerType(const CRunTag& tag, std::string_view text) {
    using Limits = std::numeric_limits<T>;
    // The highest value is the mask moved down to bit 0: mask 0x00F0 with shift 4 allows 0 to 15.
    if (tag.EnableSubAddr() != 0) return CheckInteger(text, 0, tag.Mask() >> tag.Shift());
    if (tag.Scaling()) return CheckReal(tag, text, Limits::min(), Limits::max(), true);
    return CheckInteger(text, Limits::min(), Limits::max());
}

}  // namespace

ValueTextFault CheckValueText(const CRunTag& tag, std::string_view text) {
    switch (tag.DataType()) {
    case kTypeBoolean: return CheckInteger(text, 0, 1);
    case kTypeWord: return CheckIntegerType<uint16_t>(tag, text);
    case kTypeShort: return CheckIntegerType<int16_t>(tag, text);
    case kTypeDWord: return CheckIntegerType<uint32_t>(tag, text);
    case kTypeLong: return CheckIntegerType<int32_t>(tag, text);
    case kTypeFloat: {
        // The lower bound is -kMax because numeric_limits min() of a floating type is its smallest
        // positive normal number, not its lowest.
        constexpr double kMax = std::numeric_limits<float>::max();
        return CheckReal(tag, text, -kMax, kMax, false);
    }
    case kTypeDouble: {
        constexpr double kMax = std::numeric_limits<double>::max();
        return CheckReal(tag, text, -kMax, kMax, false);
    }
    default: return ValueTextFault::kNone;
    }
}

}  // namespace velmora
