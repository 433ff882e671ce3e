/*
 * Holds what the framings share: access to reply data as bits or registers, the test that a reply
 * belongs to a request, and the factory that picks a framing by kind.
 */
#include "framework/framing.h"

#include <algorithm>

#include "frame/framings.h"
#include "frame/reply_shape.h"

namespace velmora::drivers {

void CReplyData::Assign(std::span<const uint8_t> bytes) {
    // Bytes past the capacity are dropped, and the count shows what was kept.
    m_count = std::min(bytes.size(), kCapacity);
    std::copy_n(bytes.begin(), m_count, m_bytes.begin());
}

bool CReplyData::Bit(size_t index) const {
    // Bits are packed lowest first: index 10 is bit 2 of byte 1. Past the data it reads as false.
    const size_t byte = index / 8;
    return byte < m_count && ((m_bytes[byte] >> (index % 8)) & 1) != 0;
}

uint16_t CReplyData::Register(size_t index) const {
    // Both bytes must be present: index 1 needs bytes 2 and 3, otherwise the result is 0.
    if (2 * index + 1 >= m_count) return 0;
    return static_cast<uint16_t>((m_bytes[2 * index] << 8) | m_bytes[2 * index + 1]);
}

bool ReplyAnswers(const IFraming& framing, const CFrameBuffer& request, const CFrameBuffer& reply) {
    const auto asked = framing.Header(request);
    auto answered = framing.Header(reply);
    if (!asked || !answered) return false;
    // An exception reply to function 0x03 carries 0x83, so the bit is cleared before comparing.
    answered->functionCode &= static_cast<uint8_t>(~kExceptionBit);
    // The transaction identifier pairs an MBAP reply with its request; many
    // devices answer with unit 0 or 255 there.
    if (framing.TransactionId(request)) return asked->functionCode == answered->functionCode;
    return *asked == *answered;
}

std::unique_ptr<IFraming> MakeFraming(FrameKind kind, const FramingOptions& options) {
    switch (kind) {
    case FrameKind::kRtu:
        return std::make_unique<CRtuFraming>();
    case FrameKind::kMbap:
        return std::make_unique<CMbapFraming>(options.resetFill);
    case FrameKind::kAscii:
        return std::make_unique<CAsciiFraming>(options.asciiLengthNeedsColon);
    }
    return nullptr;
}

}  // namespace velmora::drivers
