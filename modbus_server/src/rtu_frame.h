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

// Frames longer than a Modbus RTU frame are line noise.
constexpr size_t kRtuFrameLimit = 260;

enum class RtuScan {
    kReadMore,  // no whole frame yet
    kRequest,   // a frame of `length` bytes lies at the front
    kDrop,      // the line is out of step: `length` bytes (maybe 0) are reported, the rest purged
};

struct RtuScanResult {
    RtuScan action = RtuScan::kReadMore;
    size_t length = 0;
};

// Looks at the n bytes gathered at the front of the buffer after each read.
// Leading bytes that no unit identifier can be are removed (n shrinks).
RtuScanResult ScanRtuBuffer(uint8_t* bytes, size_t& n, const std::function<bool(uint8_t)>& isLocalUnit);

// 3.5 characters of 10 bits, in whole milliseconds (0 at high rates).
int CharacterGapMs(uint32_t baudRate);
// The pause before the second try at reading one more byte of a frame.
int SecondChanceDelayMs(uint32_t baudRate);

}  // namespace slavekit
