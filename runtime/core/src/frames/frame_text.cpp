/*
 * Formats bytes through a table built at compile time, writing straight into the string instead of
 * appending piece by piece.
 */
#include "frames/frame_text.h"

#include <array>

namespace velmora {
namespace {

constexpr size_t kHexWidth = 3;  // "XX "

constexpr std::array<char, 256 * kHexWidth> MakeHexTable() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 256 * kHexWidth> table{};
    for (size_t b = 0; b < 256; ++b) {
        // The high half of the byte comes first: 0x3F gives '3', 'F' and a blank.
        table[b * kHexWidth] = kDigits[b >> 4];
        table[b * kHexWidth + 1] = kDigits[b & 0x0F];
        table[b * kHexWidth + 2] = ' ';
    }
    return table;
}

constexpr std::array<char, 256 * kHexWidth> kHexTable = MakeHexTable();

// isgraph of the C locale.
constexpr bool IsGraphic(uint8_t b) { return b > 0x20 && b < 0x7F; }

}  // namespace

void AppendFrameText(std::string& text, std::span<const uint8_t> bytes, bool showAscii) {
    const size_t start = text.size();
    // Makes room for the longest case, three characters a byte, behind the text already there.
    text.resize(start + bytes.size() * kHexWidth);
    char* out = text.data() + start;
    for (const uint8_t b : bytes) {
        if (showAscii && IsGraphic(b)) {
            *out++ = static_cast<char>(b);
        } else {
            const char* hex = &kHexTable[b * kHexWidth];
            out[0] = hex[0];
            out[1] = hex[1];
            out[2] = hex[2];
            out += kHexWidth;
        }
    }
    // Cuts off the room not used: 0x41 0x0A with showAscii gives "A0A ", four of the six
    // characters reserved.
    text.resize(static_cast<size_t>(out - text.data()));
}

}  // namespace velmora
