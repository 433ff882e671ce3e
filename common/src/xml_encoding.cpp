/*
 * Turns the raw bytes of an XML file into UTF-8 text. The first bytes decide between the marked
 * encodings and UTF-16 without a mark; for the rest, the encoding named in the declaration is
 * looked up while the text is still undecoded. This works because the declaration consists of
 * ASCII characters, which Latin-1 and UTF-8 encode alike.
 */
#include "xml_encoding.h"

#include <algorithm>
#include <cctype>

#include "common/text_convert.h"

namespace velmora::xml {
namespace {

std::optional<std::string> FromUtf16(std::string_view bytes, bool bigEndian) {
    // An odd number of bytes cannot be whole UTF-16 units. The check also keeps the i + 1 access
    // in the loop within range.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string wide;
    wide.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        wide += static_cast<char16_t>((hi << 8) | lo);
    }
    return WideToUtf8(wide);
}

std::string FromLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Code points from 0x80 to 0xFF take two bytes in UTF-8: é is 0xE9 and becomes 0xC3
            // 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string DeclaredEncoding(std::string_view text) {
    if (!StartsWith(text, "<?xml")) return {};
    const size_t end = text.find("?>");
    // Without a closing "?>" the end is npos, and substr then takes the whole text.
    const std::string_view decl = text.substr(0, end);
    const size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    size_t quote = decl.find_first_of("\"'", at);
    if (quote == std::string_view::npos) return {};
    // Looks for the same kind of quote that opened the value, as XML allows both.
    const size_t close = decl.find(decl[quote], quote + 1);
    if (close == std::string_view::npos) return {};
    std::string name(decl.substr(quote + 1, close - quote - 1));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

std::optional<std::string> DecodeFileBytes(std::string_view bytes, std::string& error) {
    std::optional<std::string> text;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        if (IsValidUtf8(bytes)) text = std::string(bytes);
    } else if (StartsWith(bytes, "\xFF\xFE")) {
        text = FromUtf16(bytes.substr(2), false);
    } else if (StartsWith(bytes, "\xFE\xFF")) {
        text = FromUtf16(bytes.substr(2), true);
    } else if (StartsWith(bytes, std::string_view("<\0?\0", 4))) {
        // UTF-16 without a mark is recognised by its first two characters "<?". The length 4 is
        // given because the literal contains zero bytes, which would otherwise end it.
        text = FromUtf16(bytes, false);
    } else if (StartsWith(bytes, std::string_view("\0<\0?", 4))) {
        text = FromUtf16(bytes, true);
    } else {
        const std::string declared = DeclaredEncoding(bytes);
        // Has to come before the UTF-8 check, since bytes that are valid UTF-8 can be meant as
        // Latin-1. Other declared names are not looked at; such files pass if they are valid
        // UTF-8.
        if (declared == "iso-8859-1" || declared == "latin1") {
            text = FromLatin1(bytes);
        } else if (IsValidUtf8(bytes)) {
            text = std::string(bytes);
        }
    }
    if (!text) error = "the file is not valid UTF-8 or UTF-16 text";
    return text;
}

}  // namespace velmora::xml
