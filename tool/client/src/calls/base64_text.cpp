/*
 * Turns Base64 text into bytes by collecting 6 bits per character in a 24-bit group and writing
 * out three bytes for every four characters.
 */
#include "calls/base64_text.h"

#include <cstdint>

namespace velmora::client {
namespace {

int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Base64DecodeLenient(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '\r' || c == '\n') continue;  // encoders wrap long texts
        const int sextet = SextetOf(c);
        if (sextet < 0) break;
        group = (group << 6) | static_cast<uint32_t>(sextet);
        if (++count == 4) {
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    if (count >= 2) {
        // Moves the bits to where a full group has them: "QQ" gives the sextets 16 and 16,
        // together 0x410; shifted by 12 that is 0x410000, whose top byte is "A".
        group <<= 6 * (4 - count);
        bytes += static_cast<char>(group >> 16);
        if (count == 3) bytes += static_cast<char>((group >> 8) & 0xFF);
    }
    return bytes;
}

}  // namespace velmora::client
