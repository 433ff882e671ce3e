#pragma once
// Base64 decoding for tests that check encoded replies.
#include <optional>
#include <string>
#include <string_view>

namespace velmora::www::test {

// None unless the text is padded Base64 of the RFC 4648 alphabet.
inline std::optional<std::string> Base64Decode(std::string_view text) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::size_t padding = 0;
        if (i + 4 == text.size()) padding = text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0;
        unsigned group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t sextet = k < 4 - padding ? kAlphabet.find(text[i + k]) : 0;
            if (sextet == std::string_view::npos) return std::nullopt;
            group = (group << 6) | static_cast<unsigned>(sextet);
        }
        for (std::size_t k = 0; k < 3 - padding; ++k) out += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

}  // namespace velmora::www::test
