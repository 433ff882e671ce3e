#pragma once
// How the length of a reply follows from its function code; shared by the
// three framings, which differ only in the byte counts.
#include <cstdint>
#include <optional>

namespace velmora::drivers {

enum class ReplyShape {
    kNever,       // 0, above 22, and the codes without a fixed answer: never complete
    kByteCount,   // 1-4, 12, 17, 20, 21: a byte count then the data
    kEcho,        // 5, 6, 11, 15, 16: address and value or quantity
    kDiagnostic,  // 7: one data byte
    kMaskWrite,   // 22: address, and mask and or mask
};

constexpr uint8_t kExceptionBit = 0x80;

constexpr ReplyShape ShapeOf(uint8_t functionCode) {
    switch (functionCode) {
    case 1: case 2: case 3: case 4: case 12: case 17: case 20: case 21:
        return ReplyShape::kByteCount;
    case 5: case 6: case 11: case 15: case 16:
        return ReplyShape::kEcho;
    case 7:
        return ReplyShape::kDiagnostic;
    case 22:
        return ReplyShape::kMaskWrite;
    default:
        return ReplyShape::kNever;
    }
}

// Reply lengths of the fixed shapes for one framing.
struct FixedReplyLengths {
    uint32_t exception;
    uint32_t echo;
    uint32_t diagnostic;
    uint32_t maskWrite;
};

// The length at which a reply is complete, or none when it never is. The
// byte-count shape needs `byteCount` plus `byteCountOverhead` units.
constexpr std::optional<uint32_t> ExpectedReplyLength(uint8_t functionCode, uint32_t byteCount,
                                                      const FixedReplyLengths& lengths,
                                                      uint32_t byteCountOverhead) {
    if (functionCode & kExceptionBit) return lengths.exception;
    switch (ShapeOf(functionCode)) {
    case ReplyShape::kByteCount:
        return byteCount + byteCountOverhead;
    case ReplyShape::kEcho:
        return lengths.echo;
    case ReplyShape::kDiagnostic:
        return lengths.diagnostic;
    case ReplyShape::kMaskWrite:
        return lengths.maskWrite;
    case ReplyShape::kNever:
        break;
    }
    return std::nullopt;
}

}  // namespace velmora::drivers
