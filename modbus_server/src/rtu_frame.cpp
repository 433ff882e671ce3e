/*
 * Finds frame boundaries in a stream of serial bytes that may also carry other units' traffic.
 * ScanRtuBuffer strips leading noise, asks CheckRtuFrame for the length the function code implies,
 * and turns its verdict into read more, request or drop. A complete frame is not proof of a good
 * CRC, as several function codes are judged by length alone.
 */
#include "rtu_frame.h"

#include <algorithm>
#include <cstring>

namespace slavekit {
namespace {

constexpr size_t kMinFrame = 6;
constexpr size_t kReadRequest = 8;
// Unit, function code, start, quantity and byte count.
constexpr size_t kMultipleWriteHead = 7;
constexpr uint8_t kHighestUnit = 247;

}  // namespace

uint16_t Crc16(const uint8_t* bytes, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

bool HasValidCrc(const uint8_t* frame, size_t length) {
    if (length < 2) return false;
    const uint16_t sent = static_cast<uint16_t>(frame[length - 2] | frame[length - 1] << 8);
    return Crc16(frame, length - 2) == sent;
}

FrameCheck CheckRtuFrame(const uint8_t* bytes, size_t n, const std::function<bool(uint8_t)>& isLocalUnit) {
    // Six bytes are needed to read the quantity field below.
    if (n < kMinFrame) return {};
    const uint8_t function = bytes[1];
    if (function & 0x80) return {FrameState::kInvalid, 5};  // an exception reply of another unit
    const size_t quantity = static_cast<size_t>(bytes[4] << 8 | bytes[5]);
    size_t length = 0;
    switch (function) {
    case 1: case 2: case 3: case 4: case 20:
        if (n < kReadRequest) return {};
        // A local unit is only sent requests, which have a fixed length for these codes.
        if (isLocalUnit(bytes[0])) return {FrameState::kComplete, kReadRequest};
        // Traffic of another unit: a request, or the reply that follows it.
        if (!HasValidCrc(bytes, n)) return {};
        // Eight bytes count as a request; otherwise byte 2 is a reply's byte count, so 20 data
        // bytes make a frame of 25.
        length = n == kReadRequest ? kReadRequest : static_cast<size_t>(bytes[2]) + 5;
        break;
    case 5: case 6:
        length = kReadRequest;
        break;
    case 15: case 16:
        // The byte count tells where the frame ends, whether or not it matches the quantity.
        if (n < kMultipleWriteHead) return {};
        // Seven head bytes and two of CRC surround the data: a byte count of 4 gives 13.
        length = 9 + static_cast<size_t>(bytes[6]);
        break;
    case 21:
        length = 9 + 2 * quantity;
        break;
    case 22:
        length = 10;
        break;
    default:
        return {FrameState::kInvalid, n};
    }
    if (n < length) return {};
    return {FrameState::kComplete, length};
}

RtuScanResult ScanRtuBuffer(uint8_t* bytes, size_t& n, const std::function<bool(uint8_t)>& isLocalUnit) {
    if (n >= kRtuFrameLimit) return {RtuScan::kDrop, n};
    const size_t noise = std::find_if(bytes, bytes + n, [](uint8_t b) { return b <= kHighestUnit; }) - bytes;
    if (noise > 0) {
        // The ranges may overlap, hence memmove. The caller's n shrinks with the buffer.
        std::memmove(bytes, bytes + noise, n - noise);
        n -= noise;
        if (n == 0) return {RtuScan::kDrop, 0};
    }
    const FrameCheck check = CheckRtuFrame(bytes, n, isLocalUnit);
    if (check.state == FrameState::kInvalid) return {RtuScan::kDrop, check.length};
    if (check.state == FrameState::kComplete) return {RtuScan::kRequest, check.length};
    return {};
}

// 3.5 × 10 bits × 1000 ms is 35000: 9600 baud gives 3, 115200 gives 0. Rate 0 is caught before the
// division.
int CharacterGapMs(uint32_t baudRate) { return baudRate == 0 ? 0 : static_cast<int>(35000u / baudRate); }

// The extra millisecond keeps the pause above 0 at high rates.
int SecondChanceDelayMs(uint32_t baudRate) { return CharacterGapMs(baudRate) + 1; }

}  // namespace slavekit
