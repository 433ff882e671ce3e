// A device's reply to a driver's read request, in RTU, MBAP or ASCII framing:
// taken in chunks as the transport receives it until the framing calls it
// complete, then verified, matched against the request, and its data part
// read as the poll run reads it.
//
// Input: kind and options, chunk size, request function code and quantity,
// then the reply bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/framing.h"
#include "support/fuzz_check.h"

using namespace velmora::drivers;

namespace {

constexpr size_t kSettingBytes = 4;

FrameKind KindOf(uint8_t setting) {
    switch (setting % 3) {
    case 0: return FrameKind::kRtu;
    case 1: return FrameKind::kMbap;
    default: return FrameKind::kAscii;
    }
}

// The data bytes a reply of `received` bytes carries beside its framing:
// ASCII carries every byte as two hex digits.
size_t DataBytesIn(FrameKind kind, size_t received) {
    switch (kind) {
    case FrameKind::kRtu: return received - 5;  // unit, function code, byte count, CRC
    case FrameKind::kMbap: return received - 9;  // MBAP header, function code, byte count
    case FrameKind::kAscii: return (received - 11) / 2;  // ':', three pairs, LRC pair, CR LF
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kSettingBytes) return 0;
    const FrameKind kind = KindOf(data[0]);
    FramingOptions options;
    options.asciiLengthNeedsColon = (data[0] & 0x10) != 0;
    const size_t chunk = 1 + data[1] % 32;
    const auto pdu = CRequestPdu::Read(static_cast<uint8_t>(1 + data[2] % 4), 0, static_cast<uint16_t>(1 + data[3]));
    const std::span<const uint8_t> reply(data + kSettingBytes, size - kSettingBytes);

    const auto framing = MakeFraming(kind, options);
    CFrameBuffer request;
    framing->BuildRequest(1, pdu, request);
    CFrameBuffer received;
    received.Reset(framing->ResetFill());
    size_t offset = 0;
    bool complete = false;
    while (offset < reply.size() && !complete) {
        const auto piece = reply.subspan(offset, std::min(chunk, reply.size() - offset));
        if (!received.Append(piece)) break;  // beyond the buffer: the transport's error
        offset += piece.size();
        complete = framing->IsComplete(received);
    }
    received.SetStatus(complete ? FrameStatus::kGood : FrameStatus::kTimedOut);

    const FrameStatus status = framing->Verify(received);
    if (!complete) FUZZ_CHECK(status == FrameStatus::kTimedOut);
    (void)framing->TransactionId(received);
    (void)framing->TransactionId(request);
    FUZZ_CHECK((framing->Header(request) == FrameHeader{1, pdu.FunctionCode()}));
    (void)ReplyAnswers(*framing, request, received);
    if (status != FrameStatus::kGood) return 0;
    const auto part = framing->DataPart(received);
    if (!part) return 0;
    // A data part is exactly the bytes the reply carries, never more.
    FUZZ_CHECK(part->ByteCount() == DataBytesIn(kind, received.Size()));
    // Bits and registers come from the received bytes and from nothing else.
    const auto bytes = part->Bytes();
    for (size_t bit = 0; part->HasBits(0, bit + 1); ++bit) {
        FUZZ_CHECK(part->Bit(bit) == (((bytes[bit / 8] >> (bit % 8)) & 1) != 0));
    }
    for (size_t index = 0; part->HasRegisters(index, 1); ++index) {
        FUZZ_CHECK(part->Register(index) == (bytes[2 * index] << 8 | bytes[2 * index + 1]));
    }
    return 0;
}
