#pragma once
// Word order of 32- and 64-bit values in Modbus registers. With LittleEndian set
// the register at the tag's address holds the most significant word; without it
// the least significant one. Word arrays are in address order.
#include <array>
#include <cstdint>
#include <span>

namespace velmora {

uint32_t JoinDWord(std::span<const uint16_t, 2> words, bool littleEndian);
uint64_t JoinQWord(std::span<const uint16_t, 4> words, bool littleEndian);
std::array<uint16_t, 2> SplitDWord(uint32_t value, bool littleEndian);
std::array<uint16_t, 4> SplitQWord(uint64_t value, bool littleEndian);

}  // namespace velmora
