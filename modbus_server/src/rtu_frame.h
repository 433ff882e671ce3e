#pragma once
// Modbus RTU framing: the check sum, the frame checker and the character timing.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace slavekit {

// CRC-16 of Modbus RTU (initial 0xFFFF, reflected polynomial 0xA001).
uint16_t Crc16(const uint8_t* bytes, size_t length);
// True when the last two bytes (low byte first) are the CRC of the bytes before them.
bool HasValidCrc(const uint8_t* frame, size_t length);

enum class FrameState { kIncomplete, kComplete, kInvalid };

struct FrameCheck {
    FrameState state = FrameState::kIncomplete;
    size_t length = 0;
};

// Decides whether the n bytes at the front of the buffer hold a whole frame.
// isLocalUnit tells whether a unit identifier belongs to a device of the library.
FrameCheck CheckRtuFrame(const uint8_t* bytes, size_t n, const std::function<bool(uint8_t)>& isLocalUnit);

// 3.5 characters of 10 bits, in whole milliseconds (0 at high rates).
int CharacterGapMs(uint32_t baudRate);
// The pause before the second try at reading one more byte of a frame.
int SecondChanceDelayMs(uint32_t baudRate);

}  // namespace slavekit
