#pragma once
// The texts of pasted records, which may come from another program: one with
// a control character is refused, logged with the name of its field.
#include <string_view>

namespace velmora::tool {

class CTagItem;

bool AcceptPastedText(std::string_view field, std::string_view text);
// Name, RegType, RegAddress and Description of a pasted tag.
bool AcceptPastedTexts(const CTagItem& tag);

}  // namespace velmora::tool
