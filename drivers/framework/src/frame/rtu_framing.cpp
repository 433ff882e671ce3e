/*
 * Frames a PDU as unit, PDU and CRC, and reads replies by fixed byte positions. IsComplete works
 * out the end of a reply from its function code and byte count, since the frame has no end marker;
 * Verify then judges it before the fields are used.
 */
#include "frame/framings.h"

#include "frame/reply_shape.h"
#include "framework/checksum.h"

namespace velmora::drivers {
namespace {

// The shortest is unit, function code, one code byte and CRC: 3 + 2 = 5. An echo has two 16-bit
// fields, 2 + 4 + 2 = 8, and a mask write three, which makes 10.
constexpr FixedReplyLengths kRtuLengths{5, 8, 5, 10};
constexpr size_t kHeader = 3;  // unit, function code, byte count
constexpr size_t kCrcSize = 2;

}  // namespace

void CRtuFraming::BuildRequest(uint8_t unit, const CRequestPdu& pdu, CFrameBuffer& request) {
    request.Reset(ResetFill());
    request.Append(unit);
    request.Append(pdu.Bytes());
    // Must be computed before the CRC bytes are appended, as it covers everything in the buffer so
    // far.
    const uint16_t crc = Crc16(request.Bytes());
    request.Append(static_cast<uint8_t>(crc & 0xFF));
    request.Append(static_cast<uint8_t>(crc >> 8));
    request.SetStatus(FrameStatus::kGood);
}

bool CRtuFraming::IsComplete(const CFrameBuffer& reply) const {
    const size_t n = reply.Size();
    if (n < 4) return false;
    // A byte-count reply with 4 data bytes is complete at 3 + 4 + 2 = 9.
    const auto expected = ExpectedReplyLength(reply[1], reply[2], kRtuLengths, kHeader + kCrcSize);
    return expected && n >= *expected;
}

FrameStatus CRtuFraming::Verify(const CFrameBuffer& reply) const {
    if (reply.Status() != FrameStatus::kGood) return reply.Status();
    const size_t n = reply.Size();
    if (n < 4) return FrameStatus::kError;
    if (reply[1] & kExceptionBit) return FrameStatus::kException;
    const uint16_t crc = Crc16(reply.Bytes().first(n - kCrcSize));
    // The low byte arrives first, matching the order in BuildRequest.
    const uint16_t sent = static_cast<uint16_t>(reply[n - 2] | (reply[n - 1] << 8));
    return crc == sent ? FrameStatus::kGood : FrameStatus::kError;
}

std::optional<CReplyData> CRtuFraming::DataPart(const CFrameBuffer& reply) const {
    const size_t n = reply.Size();
    // The frame must be exactly as long as its byte count says; extra bytes at the end also give
    // no data.
    if (n < kHeader + kCrcSize || n != kHeader + reply[2] + kCrcSize) return std::nullopt;
    CReplyData data;
    data.Assign(reply.Bytes().subspan(kHeader, reply[2]));
    return data;
}

std::optional<FrameHeader> CRtuFraming::Header(const CFrameBuffer& frame) const {
    if (frame.Size() < 2) return std::nullopt;
    return FrameHeader{frame[0], frame[1]};
}

std::optional<uint8_t> CRtuFraming::ExceptionCode(const CFrameBuffer& reply) const {
    if (reply.Size() < 3) return std::nullopt;
    return reply[2];
}

}  // namespace velmora::drivers
