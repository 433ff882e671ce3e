/*
 * Each class builds requests, tells the transport when a reply has ended, verifies it and extracts
 * its fields. A request is built first; its reply is then checked for completeness and validity
 * before the data or exception code is taken. RTU and ASCII frames carry no transaction
 * identifier, and the shared matching code behaves differently for them. Only the MBAP framing
 * changes state between requests, through its transaction counter.
 */
#pragma once
// The three framings behind IFraming.
#include "framework/framing.h"

namespace velmora::drivers {
// Modbus RTU: unit, PDU, CRC-16 low byte first.
class CRtuFraming final : public IFraming {
public:
    FrameKind Kind() const override { return FrameKind::kRtu; }
    uint8_t ResetFill() const override { return 0xCD; }
    void BuildRequest(uint8_t unit, const CRequestPdu& pdu, CFrameBuffer& request) override;
    bool IsComplete(const CFrameBuffer& reply) const override;
    FrameStatus Verify(const CFrameBuffer& reply) const override;
    std::optional<CReplyData> DataPart(const CFrameBuffer& reply) const override;
    std::optional<FrameHeader> Header(const CFrameBuffer& frame) const override;
    // Having none makes ReplyAnswers compare the unit as well as the function code, and makes the
    // device exchange wait out late replies after a failure.
    std::optional<uint16_t> TransactionId(const CFrameBuffer&) const override { return std::nullopt; }
    std::optional<uint8_t> ExceptionCode(const CFrameBuffer& reply) const override;
};

// Modbus TCP: the MBAP header (transaction identifier from the channel's
// counter, protocol 0, length) before unit and PDU; no checksum.
class CMbapFraming final : public IFraming {
public:
    explicit CMbapFraming(uint8_t resetFill) : m_resetFill(resetFill) {}

    FrameKind Kind() const override { return FrameKind::kMbap; }
    uint8_t ResetFill() const override { return m_resetFill; }
    void BuildRequest(uint8_t unit, const CRequestPdu& pdu, CFrameBuffer& request) override;
    bool IsComplete(const CFrameBuffer& reply) const override;
    FrameStatus Verify(const CFrameBuffer& reply) const override;
    std::optional<CReplyData> DataPart(const CFrameBuffer& reply) const override;
    std::optional<FrameHeader> Header(const CFrameBuffer& frame) const override;
    // Read from the first two bytes of a request or reply; the exchange compares the two to spot
    // the reply of another transaction.
    std::optional<uint16_t> TransactionId(const CFrameBuffer& frame) const override;
    std::optional<uint8_t> ExceptionCode(const CFrameBuffer& reply) const override;

private:
    // Fixed at construction from the framing options; request and reply buffers are reset with it.
    uint8_t m_resetFill;
    // Advances with every request built, so a request built again for a resend gets a new
    // identifier, while resending the same buffer keeps the old one. Wraps from 65535 to 0.
    uint16_t m_nextTransaction = 0;
};

// Modbus ASCII: ":", every byte as two hex digits, the LRC, CR LF.
class CAsciiFraming final : public IFraming {
public:
    explicit CAsciiFraming(bool lengthNeedsColon) : m_lengthNeedsColon(lengthNeedsColon) {}

    FrameKind Kind() const override { return FrameKind::kAscii; }
    uint8_t ResetFill() const override { return 0; }
    void BuildRequest(uint8_t unit, const CRequestPdu& pdu, CFrameBuffer& request) override;
    bool IsComplete(const CFrameBuffer& reply) const override;
    FrameStatus Verify(const CFrameBuffer& reply) const override;
    std::optional<CReplyData> DataPart(const CFrameBuffer& reply) const override;
    std::optional<FrameHeader> Header(const CFrameBuffer& frame) const override;
    std::optional<uint16_t> TransactionId(const CFrameBuffer&) const override { return std::nullopt; }
    std::optional<uint8_t> ExceptionCode(const CFrameBuffer& reply) const override;

private:
    // When set, the byte count can end a reply only if its first character is a colon; otherwise
    // such a reply must end with CR LF.
    bool m_lengthNeedsColon;
};

}  // namespace velmora::drivers
