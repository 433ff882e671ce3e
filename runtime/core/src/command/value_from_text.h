#pragma once
// The value a written text gives for a tag, ready for the tag's device.
#include <string_view>

#include "project/tag_value.h"

namespace velmora {

class CRunTag;

// The text in the tag's type: Boolean 1 when the integer's low byte is not 0;
// Word, Short, DWord and Long a bit field merged into the current value, else
// a scaled number taken to raw and truncated, else the integer; Float and
// Double the decimal number (taken to raw with scaling); String at most 259
// bytes, in the language's code page when the device's text last came in it,
// else UTF-8. Then the device's write order; a Float of a device with FloatSwap 1 to
// 7 goes as a DWord holding its reordered bits. A text that is no number gives 0.
OwnedTagValue ValueFromText(const CRunTag& tag, std::string_view text);

}  // namespace velmora
