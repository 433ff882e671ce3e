/*
 * Turns a unit and PDU into a line of hex characters with an LRC, and reads such lines back. While
 * a reply arrives, IsComplete decides from the characters so far whether it has ended; Verify then
 * judges the frame, and the remaining methods pick out fields by position. Positions and lengths
 * here count characters, so one byte on the wire takes two places after the colon.
 */
#include "frame/framings.h"

#include <algorithm>
#include <array>

#include "frame/reply_shape.h"
#include "framework/checksum.h"

namespace velmora::drivers {
namespace {

constexpr FixedReplyLengths kAsciiLengths{10, 17, 11, 21};
constexpr size_t kDataStart = 7;      // ':', unit, function code, byte count
constexpr size_t kTrailer = 4;        // LRC digits, CR, LF
// Colon 1, then unit, function code, byte count and LRC at 2 characters each, then CR and LF: 1 +
// 8 + 2 = 11.
constexpr uint32_t kByteCountOverhead = 11;

// Any character that is not a hex digit reads as 0.
uint8_t Digit(uint8_t c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return 0;
}

// The high digit comes first: '3' and 'F' give 0x3F.
uint8_t PairAt(const CFrameBuffer& frame, size_t index) {
    return static_cast<uint8_t>((Digit(frame[index]) << 4) | Digit(frame[index + 1]));
}

void AppendHex(CFrameBuffer& frame, uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    frame.Append(static_cast<uint8_t>(kDigits[byte >> 4]));
    frame.Append(static_cast<uint8_t>(kDigits[byte & 0x0F]));
}

bool EndsWithCrLf(const CFrameBuffer& frame) {
    const size_t n = frame.Size();
    return n >= 2 && frame[n - 2] == '\r' && frame[n - 1] == '\n';
}

}  // namespace

void CAsciiFraming::BuildRequest(uint8_t unit, const CRequestPdu& pdu, CFrameBuffer& request) {
    request.Reset(ResetFill());
    request.Append(static_cast<uint8_t>(':'));
    std::array<uint8_t, 1 + kMaxPduSize> binary{unit};
    const auto body = pdu.Bytes();
    std::copy(body.begin(), body.end(), binary.begin() + 1);
    const auto frame = std::span<const uint8_t>(binary).first(1 + body.size());
    for (uint8_t byte : frame) AppendHex(request, byte);
    // The LRC is taken over the binary unit and PDU, not over the colon or the hex characters.
    AppendHex(request, Lrc(frame));
    request.Append(static_cast<uint8_t>('\r'));
    request.Append(static_cast<uint8_t>('\n'));
    request.SetStatus(FrameStatus::kGood);
}

bool CAsciiFraming::IsComplete(const CFrameBuffer& reply) const {
    const size_t n = reply.Size();
    if (n <= 8) return false;
    const uint8_t functionCode = PairAt(reply, 3);
    // The byte count is doubled because each data byte is two characters: 10 data bytes complete
    // at 20 + 11 = 31.
    const auto expected = ExpectedReplyLength(functionCode, 2u * PairAt(reply, 5), kAsciiLengths, kByteCountOverhead);
    if (!expected) return false;
    if ((functionCode & kExceptionBit) || ShapeOf(functionCode) != ReplyShape::kByteCount) return n >= *expected;
    // When the option asks for a colon and the first character is something else, the count is not
    // relied on and only CR LF ends the reply.
    const bool lengthCounts = !m_lengthNeedsColon || reply[0] == ':';
    return (lengthCounts && n >= *expected) || EndsWithCrLf(reply);
}

FrameStatus CAsciiFraming::Verify(const CFrameBuffer& reply) const {
    if (reply.Status() != FrameStatus::kGood) return reply.Status();
    const size_t n = reply.Size();
    if (n <= 8) return FrameStatus::kError;
    if (PairAt(reply, 3) & kExceptionBit) return FrameStatus::kException;
    uint8_t sum = 0;
    // Sums the pairs between the colon and the LRC: with 17 characters, i runs 1, 3 to 11, which
    // is six bytes, and the LRC is read at 13.
    for (size_t i = 1; i + 1 < n - kTrailer; i += 2) sum = static_cast<uint8_t>(sum + PairAt(reply, i));
    return static_cast<uint8_t>(-sum) == PairAt(reply, n - kTrailer) ? FrameStatus::kGood : FrameStatus::kError;
}

std::optional<CReplyData> CAsciiFraming::DataPart(const CFrameBuffer& reply) const {
    const size_t n = reply.Size();
    const size_t count = PairAt(reply, 5);
    // The length must match the byte count exactly: 4 data bytes need 7 + 8 + 4 = 19 characters.
    if (n < kDataStart + kTrailer || n != kDataStart + 2 * count + kTrailer) return std::nullopt;
    uint8_t bytes[CReplyData::kCapacity];
    for (size_t i = 0; i < count; ++i) bytes[i] = PairAt(reply, kDataStart + 2 * i);
    CReplyData data;
    data.Assign({bytes, count});
    return data;
}

std::optional<FrameHeader> CAsciiFraming::Header(const CFrameBuffer& frame) const {
    if (frame.Size() < 5) return std::nullopt;
    return FrameHeader{PairAt(frame, 1), PairAt(frame, 3)};
}

std::optional<uint8_t> CAsciiFraming::ExceptionCode(const CFrameBuffer& reply) const {
    if (reply.Size() < 7) return std::nullopt;
    return PairAt(reply, 5);
}

}  // namespace velmora::drivers
