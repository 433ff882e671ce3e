/*
 * Wraps a PDU in the seven-byte MBAP header and reads replies laid out the same way. BuildRequest
 * numbers each request, and TransactionId reads that number back from either frame so that they
 * can be paired. With no checksum, Verify relies on the protocol and length fields.
 */
#include "frame/framings.h"

#include "frame/reply_shape.h"

namespace velmora::drivers {
namespace {

// An echo is 7 header bytes, the function code and two 16-bit fields: 7 + 1 + 4 = 12. A mask write
// has three such fields, which makes 14.
constexpr FixedReplyLengths kMbapLengths{9, 12, 9, 14};
constexpr size_t kHeader = 9;  // MBAP header (7), function code, byte count

}  // namespace

void CMbapFraming::BuildRequest(uint8_t unit, const CRequestPdu& pdu, CFrameBuffer& request) {
    const uint16_t transaction = m_nextTransaction++;
    // The length field counts the unit too: a 5-byte read PDU gives 6.
    const auto length = static_cast<uint16_t>(1 + pdu.Bytes().size());
    request.Reset(ResetFill());
    const uint8_t header[] = {static_cast<uint8_t>(transaction >> 8), static_cast<uint8_t>(transaction & 0xFF),
                              0, 0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), unit};
    request.Append(header);
    request.Append(pdu.Bytes());
    request.SetStatus(FrameStatus::kGood);
}

bool CMbapFraming::IsComplete(const CFrameBuffer& reply) const {
    const size_t n = reply.Size();
    if (n <= 7) return false;
    // With 8 bytes received, the byte at index 8 has not arrived yet, but no expected length is
    // below 9, so the result is still false. A reply with 4 data bytes completes at 9 + 4 = 13.
    const auto expected = ExpectedReplyLength(reply[7], reply[8], kMbapLengths, kHeader);
    return expected && n == *expected;
}

FrameStatus CMbapFraming::Verify(const CFrameBuffer& reply) const {
    if (reply.Status() != FrameStatus::kGood) return reply.Status();
    const size_t n = reply.Size();
    if (n < 8) return FrameStatus::kError;
    // Protocol 0 (Modbus), and a length field that counts the bytes after it.
    if (reply[2] != 0 || reply[3] != 0 || static_cast<size_t>((reply[4] << 8) | reply[5]) != n - 6)
        return FrameStatus::kError;
    if (reply[7] & kExceptionBit) return FrameStatus::kException;
    return FrameStatus::kGood;
}

std::optional<CReplyData> CMbapFraming::DataPart(const CFrameBuffer& reply) const {
    const size_t n = reply.Size();
    // Refuses a reply whose size disagrees with its own byte count, so the subspan below stays
    // inside the frame.
    if (n < kHeader || n != kHeader + reply[8]) return std::nullopt;
    CReplyData data;
    data.Assign(reply.Bytes().subspan(kHeader, reply[8]));
    return data;
}

std::optional<FrameHeader> CMbapFraming::Header(const CFrameBuffer& frame) const {
    if (frame.Size() < 8) return std::nullopt;
    return FrameHeader{frame[6], frame[7]};
}

std::optional<uint8_t> CMbapFraming::ExceptionCode(const CFrameBuffer& reply) const {
    if (reply.Size() < 9) return std::nullopt;
    return reply[8];
}

std::optional<uint16_t> CMbapFraming::TransactionId(const CFrameBuffer& frame) const {
    if (frame.Size() < 2) return std::nullopt;
    return static_cast<uint16_t>((frame[0] << 8) | frame[1]);
}

}  // namespace velmora::drivers
