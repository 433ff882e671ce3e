/*
 * Computes the two checks used on serial frames: a table-driven CRC-16 and an LRC that brings the
 * byte sum to zero modulo 256.
 */
#include "framework/checksum.h"

#include <array>

namespace velmora::drivers {
namespace {

// Entry i is byte i after eight shifts, so Crc16 needs one lookup per byte; entry 1 is 0xC0C1.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

}  // namespace

uint16_t Crc16(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : bytes) crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ byte) & 0xFF]);
    return crc;
}

uint8_t Lrc(std::span<const uint8_t> bytes) {
    uint8_t sum = 0;
    for (uint8_t byte : bytes) sum = static_cast<uint8_t>(sum + byte);
    // Bytes 01 and 03 sum to 4, giving 0xFC.
    return static_cast<uint8_t>(-sum);
}

}  // namespace velmora::drivers
