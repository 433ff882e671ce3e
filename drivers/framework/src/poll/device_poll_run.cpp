/*
 * Reads a list of tags from one device: the tags are planned into packets, each packet becomes one
 * read request, and its reply is decoded into tag callbacks. Exchange handles connecting and
 * resending, ReadPacket turns its result into an outcome, and Run decides from that whether the
 * rest is worth trying. Tags of a packet that fails are reported through ReportFailed, which may
 * hold back the first few failures. Statistics, refusal history and delays belong to the device
 * and outlast the run.
 */
#include "poll/device_poll_run.h"

#include "poll/device_exchange.h"
#include "poll/value_codec.h"

namespace velmora::drivers {
namespace {

uint8_t ReadFunctionCode(int area) {
    switch (area) {
    case kAreaCoil: case kAreaCoilMultiple: return kReadCoils;
    case kAreaDiscreteInput: return kReadDiscreteInputs;
    case kAreaInputRegister: return kReadInputRegisters;
    default: return kReadHoldingRegisters;
    }
}

// The first tag decides for the whole packet. Bits round up to bytes: 10 coils need (10 + 7) / 8 =
// 2, while 3 registers need 6.
size_t BytesNeeded(const PlannedPacket& packet) {
    return packet.tags.front()->IsBitTag() ? (packet.quantity + 7u) / 8u : 2u * packet.quantity;
}

}  // namespace

PollOutcome CDevicePollRun::Run(std::span<CPollTag* const> tags, PacketParameters parameters) {
    if (m_io.IsStopping()) return PollOutcome::kFailed;
    // With one connection per packet, opening is left to Exchange.
    if (!m_io.Revision().connectPerPacket && !m_io.OpenConnection()) {
        ReportFailed(tags);
        return PollOutcome::kUnreachable;
    }
    PollOutcome result = PollOutcome::kFailed;
    const std::vector<PlannedPacket> packets = PlanPackets(tags, parameters);
    for (size_t i = 0; i < packets.size(); ++i) {
        result = ReadPacket(packets[i]);
        // A refused or bad reply shows that the device is there, so the next packet is still
        // tried.
        if (result != PollOutcome::kUnreachable && result != PollOutcome::kNoReply) continue;
        // Every tag of the list that no packet reported so far.
        const size_t reported = result == PollOutcome::kNoReply ? i + 1 : i;
        // A silent packet has already reported its own tags in ReadPacket, an unreachable one has
        // not. Silence at i = 1 therefore takes packets 0 and 1 off the list, a lost connection
        // only packet 0.
        std::vector<CPollTag*> unread(tags.begin(), tags.end());
        for (size_t read = 0; read < reported; ++read)
            for (CPollTag* tag : packets[read].tags) std::erase(unread, tag);
        ReportFailed(unread);
        break;
    }
    // This is the outcome of the last packet tried, so an earlier failure may be hidden by a later
    // success. With no packets it stays kFailed.
    return result;
}

PollOutcome CDevicePollRun::ReadPacket(const PlannedPacket& packet) {
    CDeviceExchange exchange(m_device);
    const uint8_t functionCode = ReadFunctionCode(packet.tags.front()->Area());
    exchange.Build(CRequestPdu::Read(functionCode, packet.start, packet.quantity));
    bool connected = true;
    const std::optional<CReplyData> data = Exchange(exchange, packet, connected);
    // Returns before any tag is reported; Run does that for this packet together with the ones
    // after it.
    if (!connected) return PollOutcome::kUnreachable;
    if (data) {
        exchange.CountGoodReply();
        m_device.Refusals().Answered(functionCode, packet.start);
        Decode(packet, *data);
    } else {
        if (exchange.Refused()) LogRefusal(exchange.Reply(), functionCode, packet.start);
        ReportFailed(packet.tags);
    }
    // Also called after a failure, so the host sees whatever bytes came, possibly none.
    exchange.AnnounceReply();
    exchange.Sleep(m_device.ReadDelayMs());
    if (data) return PollOutcome::kGood;
    return exchange.GotNoReply() ? PollOutcome::kNoReply : PollOutcome::kFailed;
}

std::optional<CReplyData> CDevicePollRun::Exchange(CDeviceExchange& exchange, const PlannedPacket& packet,
                                                   bool& connected) {
    const CRevisionConfig& revision = m_io.Revision();
    // Only a reply of another transaction (MBAP) sends the request again.
    const uint32_t sends = revision.maxTransactionSends;
    for (uint32_t send = 1; send <= sends; ++send) {
        // The request is counted and shown to the host before connecting, even if the connection
        // then fails.
        exchange.Announce();
        if (revision.connectPerPacket && !m_io.OpenConnection()) {
            connected = false;
            return std::nullopt;
        }
        switch (exchange.Transact()) {
        case ReplyCheck::kAnswered:
            if (auto data = CoveringData(exchange, packet)) return data;
            // Transact waits out late replies only for a failed check. This reply passed it but
            // has the wrong amount of data, so the wait is done here.
            exchange.DiscardLateReply();
            return std::nullopt;
        case ReplyCheck::kRefused:
        case ReplyCheck::kFailed:
            return std::nullopt;
        case ReplyCheck::kOtherTransaction:
            break;
        }
        // After the last send ReadPacket announces the reply and sleeps, so doing it here as well
        // would repeat both.
        if (send == sends) break;
        exchange.AnnounceReply();
        exchange.Sleep(m_device.ReadDelayMs());
    }
    return std::nullopt;
}

// The reply's data when it holds exactly the bytes the packet asked for; a
// shorter or longer data part fails the packet.
std::optional<CReplyData> CDevicePollRun::CoveringData(const CDeviceExchange& exchange,
                                                       const PlannedPacket& packet) const {
    auto data = m_io.Framing().DataPart(exchange.Reply());
    if (!data || data->ByteCount() != BytesNeeded(packet)) return std::nullopt;
    return data;
}

void CDevicePollRun::Decode(const PlannedPacket& packet, const CReplyData& data) {
    const CNotifySinks& sinks = m_io.Sinks();
    const DecodeStyle style = m_io.Revision().decode;
    for (CPollTag* tag : packet.tags) {
        // A tag outside the received data is reported bad at once, without the tolerance for
        // failures.
        if (!TagInData(*tag, data, packet.start)) {
            sinks.TagRead(tag->Context(), tag->Record(), kQualityBad);
            continue;
        }
        tag->FailureCount() = 0;
        // When decoding yields no value the host gets no callback, though the failure count is
        // already cleared.
        if (const auto value = DecodeTag(*tag, data, packet.start, style))
            sinks.TagRead(tag->Context(), *value, kQualityGood);
    }
}

void CDevicePollRun::LogRefusal(const CFrameBuffer& reply, uint8_t functionCode, uint16_t start) {
    const auto code = m_io.Framing().ExceptionCode(reply);
    if (!code) return;
    // Refused supplies a line only when there is something to log; otherwise the refusal passes
    // silently.
    if (const auto line = m_device.Refusals().Refused(m_device.Unit(), functionCode, start, *code))
        m_io.Sinks().Log(m_device.UserHandle(), kPluginLogError, *line);
}

void CDevicePollRun::ReportFailed(std::span<CPollTag* const> tags) {
    const CNotifySinks& sinks = m_io.Sinks();
    const uint32_t tolerated = m_io.Revision().failuresBeforeBad;
    for (CPollTag* tag : tags) {
        // With a tolerance of 2, failures 1 and 2 are silent, the third is reported and counting
        // starts again. With 0 each failure is reported.
        if (tolerated != 0 && ++tag->FailureCount() <= tolerated) continue;
        tag->FailureCount() = 0;
        sinks.TagRead(tag->Context(), tag->Record(), kQualityBad);
    }
}

}  // namespace velmora::drivers
