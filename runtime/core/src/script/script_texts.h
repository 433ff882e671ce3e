#pragma once
// Pure helpers of the script functions: date and time texts, BCD digits.
#include <chrono>
#include <cstdint>
#include <string>

namespace velmora {

// "%04d-%02d-%02d" in local time.
std::string ScriptDayText(std::chrono::system_clock::time_point when);
// "%02d:%02d:%02d", or "%02d:%02d:%02d:%03d" with the milliseconds.
std::string ScriptTimeText(std::chrono::system_clock::time_point when, bool withMilliseconds);

// The value's 4-bit groups from the least significant up, weighted 1, 10, 100, ...;
// a group above 9 counts with its value. reversed: the two bytes of a 16-bit
// value, or the two halves of a 32-bit value, are exchanged first.
double BcdToNumber(uint32_t bits, int bitCount, bool reversed);

// Cuts a UTF-8 text to at most maxBytes without splitting a character.
std::string CutUtf8(std::string text, size_t maxBytes);

}  // namespace velmora
