/*
 * Decides whether a text can serve as a register address, a station or an initial value, and words
 * the refusal when it cannot. The checks only answer yes or no; they neither change the text nor
 * log. Integer checks share WholeNumberWithin, whose long long bounds hold the full signed and
 * unsigned 32-bit ranges.
 */
#include "tag/usable_values.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/number_text.h"
#include "common/tag_value_record.h"
#include "framework/address_text.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

constexpr long long kHighestUnit = 255;

// True for an empty text as well; IsUsableStation deals with that case before calling.
bool IsDecimalDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool WholeNumberWithin(std::string_view text, long long lowest, long long highest) {
    const std::optional<long long> number = ParseInteger(text);
    return number && *number >= lowest && *number <= highest;
}

}  // namespace

bool IsUsableRegisterAddress(std::string_view text) {
    // One grammar accepting the text is enough, because plug-ins differ in how they read
    // addresses.
    const drivers::CAddressText address{std::string(text)};
    return address.ToTagAddress(drivers::AddressGrammar::kFull).has_value() ||
           address.ToTagAddress(drivers::AddressGrammar::kDecimal).has_value();
}

bool IsUsableStation(std::string_view text) {
    // The digit test refuses signs and spaces whatever ParseInteger would accept; the range test
    // then refuses 256.
    return text.empty() || (IsDecimalDigits(text) && WholeNumberWithin(text, 0, kHighestUnit));
}

bool IsUsableInitialValue(int dataType, std::string_view text) {
    if (text.empty()) return true;
    switch (dataType) {
    case kTypeBoolean: return WholeNumberWithin(text, 0, 1);
    case kTypeWord: return WholeNumberWithin(text, 0, std::numeric_limits<uint16_t>::max());
    case kTypeShort:
        return WholeNumberWithin(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    case kTypeDWord: return WholeNumberWithin(text, 0, std::numeric_limits<uint32_t>::max());
    case kTypeLong:
        return WholeNumberWithin(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    case kTypeFloat:
    case kTypeDouble: {
        const std::optional<double> number = ParseDouble(text);
        const double largest = dataType == kTypeFloat ? std::numeric_limits<float>::max()
                                                      : std::numeric_limits<double>::max();
        // NaN fails this comparison and infinity exceeds either limit, so both are refused. 1e39
        // is too large for a Float but passes for a Double.
        return number && std::fabs(*number) <= largest;
    }
    // String lands here, and so do None and Time, which accept any text.
    default: return true;
    }
}

std::string UnusableValueRefusal(std::string_view field, std::string_view text) {
    return FillFields(LoadToolString(kStrUnusableValue), {field, text});
}

}  // namespace velmora::tool
