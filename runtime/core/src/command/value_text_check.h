#pragma once
// Whether a written value text is a number of the tag's type within its range.
// XML-DA Write refuses what fails here; the scripts keep the C library's
// lenient reading of ValueFromText.
#include <string_view>

namespace velmora {

class CRunTag;

enum class ValueTextFault { kNone, kBadType, kOutOfRange };

// Integer types (and bit fields) take a whole decimal integer, blanks around
// it allowed: Boolean 0 or 1, Word, Short, DWord and Long their range, a bit
// field 0 to its widest value. A scaled tag, Float and Double take a decimal
// number whose raw value is finite and fits the raw type. Strings and types
// without numbers take any text.
ValueTextFault CheckValueText(const CRunTag& tag, std::string_view text);

}  // namespace velmora
