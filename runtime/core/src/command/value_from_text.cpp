/*
 * Turns written text into a value of the tag's type. The type picks the conversion, and the
 * integer types go through SetInteger, which merges a bit field, unscales or reads a plain
 * integer. Numbers other than Boolean get the device's write order last, after scaling and merging
 * are done on the plain value.
 */
#include "command/value_from_text.h"

#include <bit>

#include "binding/device_write_order.h"
#include "common/number_text.h"
#include "common/outside_text.h"
#include "common/tag_scaling.h"
#include "project/run_device.h"
#include "project/run_tag.h"
#include "project/value_convert.h"

namespace velmora {
namespace {

constexpr size_t kMaxTextBytes = 259;

// At most kMaxTextBytes, never cutting a UTF-8 character in two.
std::string_view ClipText(std::string_view text) {
    if (text.size() <= kMaxTextBytes) return text;
    // text[end] is the first byte left out; while it is a continuation byte, the cut moves back. A
    // three-byte character at bytes 258 to 260 moves it from 259 to 258, so the whole character is
    // dropped.
    size_t end = kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

double NumberFromText(const CRunTag& tag, std::string_view text) {
    const double number = TextToDouble(text);
    return tag.Scaling() ? tag.Scaling()->ToRaw(number) : number;
}

void SetInteger(const CRunTag& tag, std::string_view text, TagValue& value) {
    if (tag.EnableSubAddr() != 0) {
        // The bits outside the mask come from the tag's value at this moment, so the neighbouring
        // fields of the register keep their state.
        const TagValue current = tag.Snapshot().value.Get();
        const bool narrow = value.type == kTypeWord || value.type == kTypeShort;
        const uint32_t bits = narrow ? current.value.word : current.value.dword;
        const auto field = static_cast<uint32_t>(TextToInteger(text));
        // With mask 0x00F0, shift 4 and current 0x1234, text "5" gives 0x1204 | 0x0050 = 0x1254.
        // Field bits beyond the mask are cut off, so "21" gives the same result.
        SetValueFromInteger(value, (bits & ~tag.Mask()) | ((field << tag.Shift()) & tag.Mask()));
    } else if (tag.Scaling()) {
        SetValueFromDouble(value, NumberFromText(tag, text));
    } else {
        SetValueFromInteger(value, TextToInteger(text));
    }
}

}  // namespace

OwnedTagValue ValueFromText(const CRunTag& tag, std::string_view text) {
    OwnedTagValue result(tag.DataType());
    TagValue& value = result.Get();
    const DeviceByteOrder& order = tag.GetDevice().ByteOrder();
    switch (value.type) {
    case kTypeBoolean:
        SetValueFromInteger(value, TextToInteger(text));
        break;
    case kTypeWord:
    case kTypeShort:
    case kTypeDWord:
    case kTypeLong:
        SetInteger(tag, text, value);
        ApplyDeviceWriteOrder(value, order);
        break;
    case kTypeFloat:
        value.value.floatValue = DoubleToFloat(NumberFromText(tag, text));
        ApplyDeviceWriteOrder(value, order);
        // The result's type changes here, so callers can get a kTypeDWord value for a Float tag.
        if (order.floatSwap >= 1 && order.floatSwap <= 7) {
            const auto bits = std::bit_cast<uint32_t>(value.value.floatValue);
            value.type = kTypeDWord;
            value.value.dword = bits;
        }
        break;
    case kTypeDouble:
        value.value.doubleValue = NumberFromText(tag, text);
        ApplyDeviceWriteOrder(value, order);
        break;
    case kTypeString:
        // A device seen to send UTF-8 takes UTF-8; any other the language's code page.
        SetTagValueText(value, tag.TextInUtf8() ? ClipText(text) : Utf8ToOutsideText(text, kMaxTextBytes));
        break;
    default:
        break;
    }
    return result;
}

}  // namespace velmora
