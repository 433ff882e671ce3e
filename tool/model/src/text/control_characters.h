#pragma once
// Characters that no text of a project file may hold: XML 1.0 does not allow
// them, not even as character references.
#include <string>
#include <string_view>

namespace velmora::tool {

// True when the UTF-8 text holds a control character other than tab, line
// feed and carriage return (0x00 to 0x1F), or U+FFFE or U+FFFF.
bool HasControlCharacter(std::string_view text);

// The refusal of a field's text that holds one, naming the field:
// "'Description' does not accept control characters!".
std::string ControlCharacterRefusal(std::string_view field);

}  // namespace velmora::tool
