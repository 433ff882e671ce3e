#pragma once
// The text of a frame's bytes: each byte as two upper-case hexadecimal digits
// and a blank, or, with ShowASCII, a printable character other than the blank
// as that character alone.
#include <cstdint>
#include <span>
#include <string>

namespace velmora {

void AppendFrameText(std::string& text, std::span<const uint8_t> bytes, bool showAscii);

}  // namespace velmora
