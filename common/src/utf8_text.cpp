/*
 * Counts and cuts UTF-8 text by code points, taking each byte that is not a continuation byte as
 * the start of one.
 */
#include "common/utf8_text.h"

namespace velmora {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if (!IsContinuation(c)) ++count;
    }
    return count;
}

std::string Utf8Prefix(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Cuts in front of the first character beyond the limit, so no sequence is split: "aéb"
        // with a limit of 2 stops at byte 3 and gives "aé".
        if (!IsContinuation(text[i]) && chars++ == maxChars) return std::string(text.substr(0, i));
    }
    return std::string(text);
}

}  // namespace velmora
