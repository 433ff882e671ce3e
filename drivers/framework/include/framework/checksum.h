#pragma once
// Modbus checksums: the RTU CRC-16 and the ASCII LRC.
#include <cstdint>
#include <span>

namespace velmora::drivers {

// CRC-16 of Modbus RTU (initial 0xFFFF, reflected polynomial 0xA001); the
// result's low byte goes on the wire first.
uint16_t Crc16(std::span<const uint8_t> bytes);

// Two's complement of the 8-bit sum.
uint8_t Lrc(std::span<const uint8_t> bytes);

}  // namespace velmora::drivers
