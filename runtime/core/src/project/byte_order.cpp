/*
 * Rearranges the bytes of values read from a device according to that device's settings.
 * ApplyDeviceByteOrder picks the setting by the value's type: 32-bit values go through the label
 * table, doubles through moves of whole 16-bit words. Floating values are reordered as raw bits,
 * not as numbers.
 */
#include "project/byte_order.h"

#include <array>
#include <cstring>

namespace velmora {
namespace {

constexpr std::array<std::string_view, 8> kLabels = {"4321", "4312", "3421", "3412",
                                                     "2143", "2134", "1243", "1234"};

uint16_t SwapBytes(uint16_t word) { return static_cast<uint16_t>((word << 8) | (word >> 8)); }

// 0x1111222233334444 becomes 0x4444333322221111; the bytes inside each word keep their order.
uint64_t ReverseWords(uint64_t v) {
    return (v >> 48) | ((v >> 16) & 0xFFFF0000ull) | ((v << 16) & 0xFFFF00000000ull) | (v << 48);
}

// 0x1111222233334444 becomes 0x2222111144443333.
uint64_t SwapWordsInHalves(uint64_t v) {
    return ((v >> 16) & 0x0000FFFF0000FFFFull) | ((v << 16) & 0xFFFF0000FFFF0000ull);
}

// Reorders the bits of a floating value as an unsigned integer of its size.
template <typename Number, typename Bits, typename Reorder>
void ReorderBitsOf(Number& number, int order, Reorder reorder) {
    static_assert(sizeof(Number) == sizeof(Bits));
    Bits bits = 0;
    // Copying with memcpy avoids the aliasing violation of a pointer cast and never treats the
    // half-reordered bits as a number.
    std::memcpy(&bits, &number, sizeof bits);
    bits = reorder(bits, order);
    std::memcpy(&number, &bits, sizeof bits);
}

}  // namespace

std::string_view ByteOrderLabel(int order) {
    if (order < 0 || order >= static_cast<int>(kLabels.size())) return {};
    return kLabels[order];
}

uint32_t ReorderDWord(uint32_t delivered, int order) {
    const std::string_view label = ByteOrderLabel(order);
    if (label.empty()) return delivered;
    uint32_t result = 0;
    // Builds the result from its top byte down: order 4 has the label 2143, so 0x11223344 yields
    // 0x33, 0x44, 0x11, 0x22, that is 0x33441122.
    for (char digit : label) {
        const int source = digit - '1';
        result = (result << 8) | ((delivered >> (8 * source)) & 0xFF);
    }
    return result;
}

uint64_t ReorderDouble(uint64_t delivered, int floatSwap) {
    switch (floatSwap) {
    case 3:
    case 4:
        return ReverseWords(delivered);
    case 7:
        return SwapWordsInHalves(delivered);
    default:
        return delivered;
    }
}

void ApplyDeviceByteOrder(TagValue& value, const DeviceByteOrder& order) {
    switch (value.type) {
    case kTypeWord:
    case kTypeShort:
        // Unlike the other two settings this one is a plain switch: any positive value swaps the
        // two bytes.
        if (order.wordSwap > 0) value.value.word = SwapBytes(value.value.word);
        break;
    case kTypeDWord:
    case kTypeLong:
        value.value.dword = ReorderDWord(value.value.dword, order.dwordSwap);
        break;
    case kTypeFloat:
        ReorderBitsOf<float, uint32_t>(value.value.floatValue, order.floatSwap, ReorderDWord);
        break;
    case kTypeDouble:
        ReorderBitsOf<double, uint64_t>(value.value.doubleValue, order.floatSwap, ReorderDouble);
        break;
    default:
        break;
    }
}

}  // namespace velmora
