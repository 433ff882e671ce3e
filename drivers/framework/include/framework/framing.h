#pragma once
// One framing interface behind which RTU, MBAP (Modbus TCP) and ASCII differ:
// wrapping a request PDU, telling when a reply is complete, verifying it and
// giving its data part.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "framework/frame_buffer.h"
#include "framework/modbus_pdu.h"

namespace velmora::drivers {

// The data bytes of a good reply (ASCII digit pairs already turned into bytes),
// never more than the bytes actually received.
class CReplyData {
public:
    static constexpr size_t kCapacity = 255;

    void Assign(std::span<const uint8_t> bytes);
    size_t ByteCount() const { return m_count; }
    std::span<const uint8_t> Bytes() const { return {m_bytes.data(), m_count}; }
    bool HasBits(size_t first, size_t count) const { return (first + count + 7) / 8 <= m_count; }
    bool HasRegisters(size_t first, size_t count) const { return 2 * (first + count) <= m_count; }
    // Callers check HasBits / HasRegisters first; out of range reads give 0.
    bool Bit(size_t index) const;
    uint16_t Register(size_t index) const;

private:
    std::array<uint8_t, kCapacity> m_bytes{};
    size_t m_count = 0;
};

// The unit identifier and function code a frame carries.
struct FrameHeader {
    uint8_t unit = 0;
    uint8_t functionCode = 0;
    bool operator==(const FrameHeader&) const = default;
};

struct FramingOptions {
    uint8_t resetFill = 0xCD;          // fill of a reset buffer
    bool asciiLengthNeedsColon = false; // ASCII: complete by length only after ":"
};

class IFraming {
public:
    virtual ~IFraming() = default;

    virtual FrameKind Kind() const = 0;
    virtual uint8_t ResetFill() const = 0;

    // Resets `request` and writes the whole request frame for the unit.
    virtual void BuildRequest(uint8_t unit, const CRequestPdu& pdu, CFrameBuffer& request) = 0;
    // Asked by the transport after every received chunk.
    virtual bool IsComplete(const CFrameBuffer& reply) const = 0;
    // After the transaction: the transport's status stays unless it is kGood.
    virtual FrameStatus Verify(const CFrameBuffer& reply) const = 0;
    // The data part of a verified good reply; empty unless the frame holds
    // exactly the data bytes its byte count gives.
    virtual std::optional<CReplyData> DataPart(const CFrameBuffer& reply) const = 0;
    // The unit identifier and function code of a request or reply; empty when
    // the frame is too short to hold them.
    virtual std::optional<FrameHeader> Header(const CFrameBuffer& frame) const = 0;
    // MBAP: the transaction identifier in a frame; empty for the other kinds.
    virtual std::optional<uint16_t> TransactionId(const CFrameBuffer& frame) const = 0;
    // The exception code of an exception reply (the byte after the function
    // code); empty when the frame is too short to hold it.
    virtual std::optional<uint8_t> ExceptionCode(const CFrameBuffer& reply) const = 0;
};

// True when the reply carries the request's function code (an exception
// reply's code with its bit cleared) and, except on MBAP, comes from the
// request's unit.
bool ReplyAnswers(const IFraming& framing, const CFrameBuffer& request, const CFrameBuffer& reply);

std::unique_ptr<IFraming> MakeFraming(FrameKind kind, const FramingOptions& options = {});

}  // namespace velmora::drivers
