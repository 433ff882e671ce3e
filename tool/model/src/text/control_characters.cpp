/*
 * Scans UTF-8 text byte by byte for characters XML cannot hold, and builds the message that
 * refuses them.
 */
#include "text/control_characters.h"

namespace velmora::tool {

bool HasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return true;
        // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
        const std::string_view next = text.substr(i, 3);
        if (next == "\xEF\xBF\xBE" || next == "\xEF\xBF\xBF") return true;
    }
    return false;
}

std::string ControlCharacterRefusal(std::string_view field) {
    std::string text = "'";
    text.append(field).append("' does not accept control characters!");
    return text;
}

}  // namespace velmora::tool
