/*
 * Converts between a 32- or 64-bit value and its registers, with one pair of templates serving
 * both widths. Joining and splitting use the same word order, so a split value joins back
 * unchanged under the same flag.
 */
#include "binding/register_words.h"

#include <algorithm>

namespace velmora {
namespace {

// Most significant word first.
template <size_t N>
uint64_t JoinWords(std::span<const uint16_t, N> words, bool littleEndian) {
    uint64_t value = 0;
    // Registers 0x1234, 0x5678 join to 0x12345678 with littleEndian and to 0x56781234 without.
    for (size_t i = 0; i < N; ++i) value = (value << 16) | words[littleEndian ? i : N - 1 - i];
    return value;
}

template <size_t N>
std::array<uint16_t, N> SplitWords(uint64_t value, bool littleEndian) {
    std::array<uint16_t, N> words{};
    // Fills the array most significant word first, as littleEndian wants it; the other order is
    // the same array reversed.
    for (size_t i = 0; i < N; ++i) words[N - 1 - i] = static_cast<uint16_t>(value >> (16 * i));
    if (!littleEndian) std::reverse(words.begin(), words.end());
    return words;
}

}  // namespace

uint32_t JoinDWord(std::span<const uint16_t, 2> words, bool littleEndian) {
    return static_cast<uint32_t>(JoinWords<2>(words, littleEndian));
}

uint64_t JoinQWord(std::span<const uint16_t, 4> words, bool littleEndian) { return JoinWords<4>(words, littleEndian); }

std::array<uint16_t, 2> SplitDWord(uint32_t value, bool littleEndian) { return SplitWords<2>(value, littleEndian); }

std::array<uint16_t, 4> SplitQWord(uint64_t value, bool littleEndian) { return SplitWords<4>(value, littleEndian); }

}  // namespace velmora
