/*
 * Checks UTF-8 and converts it to and from UTF-16, strictly: malformed input gives no result
 * instead of a substitute. One decoder serves both the check and the conversion, so they agree on
 * what is valid. The file code page is UTF-8 here, and WideToDouble passes through it to the
 * number parser.
 */
#include "common/text_convert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/number_text.h"

namespace velmora {
namespace {

// Decodes one code point; false on an invalid, overlong or surrogate sequence.
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
    // The caller must pass i below s.size(). Only success moves i, to the byte after the
    // character; after a failure cp may hold a partial value.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t lead = byte(i);
    int extra;
    // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t minimum;
    if (lead < 0x80) {
        cp = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1; cp = lead & 0x1F; minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2; cp = lead & 0x0F; minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3; cp = lead & 0x07; minimum = 0x10000;
    } else {
        return false;
    }
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 82 AC grows from 0x2 over 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
    return true;
}

// Where the run of ASCII bytes from i ends. Runs of ASCII, the bulk of every
// SOAP text, are passed 32 and then 8 bytes at a time.
size_t EndOfAscii(std::string_view bytes, size_t i) {
    // The top bit of each byte, which ASCII never sets; the test works in either byte order.
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    for (uint64_t words[4]; i + sizeof words <= bytes.size(); i += sizeof words) {
        // memcpy allows reads from any address, where a cast pointer would need alignment.
        std::memcpy(words, bytes.data() + i, sizeof words);
        // The break leaves i at the start of the block, and the smaller steps below find the exact
        // byte.
        if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) break;
    }
    for (uint64_t word; i + sizeof word <= bytes.size(); i += sizeof word) {
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if ((word & kHighBits) != 0) break;
    }
    while (i < bytes.size() && static_cast<uint8_t>(bytes[i]) < 0x80) ++i;
    return i;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which the pairing checks in WideToUtf8
// ensure.
void EncodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    char32_t cp;
    // EndOfAscii skips to the next non-ASCII byte and DecodeUtf8 consumes one character there.
    // Empty input is valid.
    while ((i = EndOfAscii(bytes, i)) < bytes.size()) {
        if (!DecodeUtf8(bytes, i, cp)) return false;
    }
    return true;
}

std::optional<std::u16string> Utf8ToWide(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, as no UTF-8 character becomes more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    size_t i = 0;
    char32_t cp;
    while (i < utf8.size()) {
        if (!DecodeUtf8(utf8, i, cp)) return std::nullopt;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::optional<std::string> WideToUtf8(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs a low one right after it; the end of the text is checked
            // before that unit is read.
            if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        EncodeUtf8(cp, out);
    }
    return out;
}

std::optional<std::string> WideToFileCodePage(std::u16string_view wide) {
    // The file functions take UTF-8 here.
    return WideToUtf8(wide);
}

std::optional<std::string> Utf8ToNarrow(std::string_view utf8) {
    // Valid text comes back unchanged after the round trip, so its effect is to refuse malformed
    // input.
    auto wide = Utf8ToWide(utf8);
    if (!wide) return std::nullopt;
    return WideToFileCodePage(*wide);
}

double WideToDouble(std::u16string_view wide) {
    constexpr std::size_t kMaxChars = 255;
    // Only the first 255 units are read, and text that is not valid UTF-16 gives 0.0.
    const std::optional<std::string> narrow = WideToFileCodePage(wide.substr(0, std::min(wide.size(), kMaxChars)));
    return narrow ? TextToDouble(*narrow) : 0.0;
}

}  // namespace velmora
