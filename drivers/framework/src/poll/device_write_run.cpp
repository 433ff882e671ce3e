/*
 * Writes one tag by encoding the value, sending the request and reading the tag back through the
 * poll run that also serves cyclic reads. The revision's write style picks between a single
 * attempt and up to three. A result of 1 needs a good read-back, so an answered write that is not
 * read back still gives 0.
 */
#include "poll/device_write_run.h"

#include "poll/device_exchange.h"
#include "poll/device_poll_run.h"
#include "poll/value_codec.h"

namespace velmora::drivers {
namespace {

constexpr int kWriteAttempts = 3;
constexpr PacketParameters kSingleTagPacket{0, 0};

}  // namespace

int CDeviceWriteRun::Run(CPollTag& tag, const TagValue& value) {
    const CRevisionConfig& revision = m_io.Revision();
    const auto pdu = EncodeWrite(tag, value, revision);
    if (!pdu) return 0;
    if (revision.write == WriteStyle::kSingleRaw) {
        if (!WriteOnce(*pdu)) return 0;
        return ReadBack(tag, tag.IsBitTag() ? m_device.BitPackets() : m_device.RegisterPackets());
    }
    bool written = false;
    for (int attempt = 0; attempt < kWriteAttempts && !written; ++attempt) written = WriteOnce(*pdu);
    if (!written) return 0;
    if (tag.IsWriteOnly()) {
        // A write-only tag cannot confirm its value by reading, so the written value itself is
        // reported with uncertain quality.
        m_io.Sinks().TagRead(tag.Context(), value, kQualityUncertain);
        return 0;
    }
    if (revision.readBackNeedsWriteDelay && m_device.WriteDelayMs() == 0) return 0;
    return ReadBack(tag, kSingleTagPacket);
}

bool CDeviceWriteRun::WriteOnce(const CRequestPdu& pdu) {
    if (!m_io.OpenConnection()) return false;
    CDeviceExchange exchange(m_device);
    exchange.Build(pdu);
    exchange.Announce();
    const bool good = exchange.Transact() == ReplyCheck::kAnswered;
    if (good) exchange.CountGoodReply();
    // The pause belongs to the attempt, so a successful write has waited it out before the
    // read-back starts.
    if (good || m_io.Revision().writeDelayAfterFailedWrite) exchange.Sleep(m_device.WriteDelayMs());
    exchange.AnnounceReply();
    return good;
}

int CDeviceWriteRun::ReadBack(CPollTag& tag, PacketParameters parameters) {
    CPollTag* const tags[] = {&tag};
    return CDevicePollRun(m_device).Run(tags, parameters) == PollOutcome::kGood ? 1 : 0;
}

}  // namespace velmora::drivers
