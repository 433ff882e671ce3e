/*
 * Parses dotted IPv4 texts strictly, as four decimal parts of one to three digits with nothing
 * around them, and derives a prefix length from a mask.
 */
#include "common/ipv4_text.h"

#include <cstdint>

namespace velmora {

std::optional<uint32_t> ParseDottedIPv4(std::string_view text) {
    uint32_t value = 0;
    int parts = 0;
    std::size_t pos = 0;
    while (parts < 4) {
        std::size_t digits = 0;
        unsigned part = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            part = part * 10 + static_cast<unsigned>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || part > 255) return std::nullopt;
        value = (value << 8) | part;
        ++parts;
        if (parts < 4) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
    }
    if (pos != text.size()) return std::nullopt;
    return value;
}

bool IsDottedIPv4(std::string_view text) { return ParseDottedIPv4(text).has_value(); }

std::optional<int> MaskPrefixLength(std::string_view mask) {
    const auto value = ParseDottedIPv4(mask);
    if (!value) return std::nullopt;
    const uint32_t inverted = ~*value;
    if ((inverted & (inverted + 1)) != 0) return std::nullopt;  // ones must lead, zeros follow
    int length = 0;
    for (uint32_t bits = *value; bits != 0; bits <<= 1) ++length;
    return length;
}

}  // namespace velmora
