#pragma once
// A poll device: one Modbus unit on a channel with its four tag lists. The
// caller holds the channel's list lock around every call.
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/channel_io.h"
#include "framework/packet_planner.h"
#include "framework/poll_tag.h"
#include "framework/refusal_log.h"
#include "framework/tag_value.h"

namespace velmora::drivers {

enum class TagList { kCoils, kDiscreteInputs, kInputRegisters, kHoldingRegisters };

enum class PollOutcome {
    kGood,         // the last packet was good
    kFailed,       // the last packet failed
    kUnreachable,  // the connection could not be opened: every tag not read reported bad
    kNoReply,      // the last packet got no reply at all: every tag not read reported failed
};

class CPollDevice {
public:
    CPollDevice(CChannelIo& io, uint8_t unit, uint32_t readDelayMs, uint32_t writeDelayMs,
                void* userHandle);
    CPollDevice(const CPollDevice&) = delete;
    CPollDevice& operator=(const CPollDevice&) = delete;
    ~CPollDevice();

    // The low byte of the text's leading decimal number (0 without digits).
    static uint8_t UnitFromText(std::string_view text);

    CChannelIo& Io() { return m_io; }
    uint8_t Unit() const { return m_unit; }
    void* UserHandle() const { return m_userHandle; }
    uint32_t ReadDelayMs() const { return m_readDelayMs; }
    uint32_t WriteDelayMs() const { return m_writeDelayMs; }
    uint32_t RequestCount() const { return m_requestCount; }
    uint32_t GoodReplyCount() const { return m_goodReplyCount; }

    void SetWordPacketParameter(uint16_t maxGap, uint16_t maxSpan) { m_registerPackets = {maxGap, maxSpan}; }
    void SetBitPacketParameter(uint16_t maxGap, uint16_t maxSpan) { m_bitPackets = {maxGap, maxSpan}; }
    PacketParameters RegisterPackets() const { return m_registerPackets; }
    PacketParameters BitPackets() const { return m_bitPackets; }

    // Parses the address text by the revision's grammar; null for no address
    // or an area the revision does not know. The device owns the tag.
    CPollTag* AddTag(int area, std::string_view addressText, uint16_t dataType, void* userHandle);
    // False when the tag is not one of this device's (it is never dereferenced).
    bool RemoveTag(CPollTag* tag);
    bool HasTag(const CPollTag* tag) const;
    const std::vector<std::unique_ptr<CPollTag>>& Tags(TagList list) const;

    // Polls the non-empty lists: coils, discrete inputs, input registers,
    // holding registers. A device that cannot be reached, or that does not
    // answer a request at all, is not asked again in this poll: every tag of
    // the lists not polled yet is reported failed as well.
    void Poll();
    PollOutcome PollList(TagList list, PacketParameters parameters);
    CRefusalLog& Refusals() { return m_refusals; }
    // Writes a value with retries and read-back; 1 on success, else 0.
    int WriteValue(CPollTag& tag, const TagValue& value);

private:
    friend class CDeviceExchange;

    std::vector<std::unique_ptr<CPollTag>>& ListFor(int area);
    uint32_t NextRequest() { return ++m_requestCount; }
    // True the first time only: a late reply is logged once per device.
    bool FirstLateReply() { return !std::exchange(m_lateReplySeen, true); }
    uint32_t CountGoodReply() { return ++m_goodReplyCount; }

    CChannelIo& m_io;
    uint8_t m_unit;
    uint32_t m_readDelayMs;
    uint32_t m_writeDelayMs;
    void* m_userHandle;
    PacketParameters m_registerPackets = kDefaultRegisterPackets;
    PacketParameters m_bitPackets = kDefaultBitPackets;
    std::vector<std::unique_ptr<CPollTag>> m_lists[4];
    uint32_t m_requestCount = 0;
    uint32_t m_goodReplyCount = 0;
    bool m_lateReplySeen = false;
    CRefusalLog m_refusals;
};

}  // namespace velmora::drivers
