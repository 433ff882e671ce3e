/*
 * Converts between a value record and plain numbers, with the record's type choosing the
 * conversion. Numbers that arrive as double saturate, while integers are cut to the target's
 * width. Number text takes the integer way for Boolean and the integer types and the double way
 * for Float and Double.
 */
#include "project/value_convert.h"

#include "common/number_text.h"

namespace velmora {

float DoubleToFloat(double number) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Infinities leave here, before the clamps below would turn them into the largest finite
    // float.
    if (std::isnan(number) || std::isinf(number)) return static_cast<float>(number);
    if (number > kMax) return std::numeric_limits<float>::max();
    if (number < -kMax) return std::numeric_limits<float>::lowest();
    return static_cast<float>(number);
}

double ValueAsDouble(const TagValue& source) {
    switch (source.type) {
    case kTypeBoolean:
        return source.value.boolean;
    case kTypeWord:
        return source.value.word;
    case kTypeShort:
        return source.value.shortValue;
    case kTypeDWord:
        return source.value.dword;
    case kTypeLong:
        return source.value.longValue;
    case kTypeFloat:
        return source.value.floatValue;
    case kTypeDouble:
        return source.value.doubleValue;
    case kTypeString:
        return TextToDouble(TagValueText(source));
    default:
        return 0;
    }
}

void SetValueFromDouble(TagValue& target, double number) {
    // Keeps a String's text pointer from being overwritten by the default case, which is meant for
    // Double.
    if (target.type < kTypeBoolean || target.type > kTypeDouble) return;
    // Built in a zeroed record and assigned whole, so a narrow type keeps no bits of the earlier
    // value.
    TagValue result{};
    switch (target.type) {
    case kTypeBoolean: result.value.boolean = number != 0 ? 1 : 0; break;
    case kTypeWord: result.value.word = DoubleToInteger<uint16_t>(number); break;
    case kTypeShort: result.value.shortValue = DoubleToInteger<int16_t>(number); break;
    case kTypeDWord: result.value.dword = DoubleToInteger<uint32_t>(number); break;
    case kTypeLong: result.value.longValue = DoubleToInteger<int32_t>(number); break;
    case kTypeFloat: result.value.floatValue = DoubleToFloat(number); break;
    default: result.value.doubleValue = number; break;
    }
    target.value = result.value;
}

void SetValueFromInteger(TagValue& target, long long number) {
    const auto bits = static_cast<unsigned long long>(number);
    switch (target.type) {
    case kTypeBoolean: SetValueFromDouble(target, (bits & 0xFF) != 0 ? 1 : 0); break;
    case kTypeWord:
    // 65537 is stored as 1, not saturated to 65535; -1 is stored as 0xFFFF, which a Short reads as
    // -1.
    case kTypeShort: target.value.raw = static_cast<uint16_t>(bits); break;
    case kTypeDWord:
    case kTypeLong: target.value.raw = static_cast<uint32_t>(bits); break;
    default: SetValueFromDouble(target, static_cast<double>(number)); break;
    }
}

void SetValueFromNumberText(TagValue& target, std::string_view text) {
    switch (target.type) {
    case kTypeBoolean:
    case kTypeWord:
    case kTypeShort:
    case kTypeDWord:
    case kTypeLong:
        // Thus "70000" wraps to 4464 in a Word.
        SetValueFromInteger(target, TextToInteger(text));
        break;
    case kTypeFloat:
    case kTypeDouble:
        SetValueFromDouble(target, TextToDouble(text));
        break;
    default:
        break;
    }
}

}  // namespace velmora
