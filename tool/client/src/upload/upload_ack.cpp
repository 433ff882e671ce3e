#include "upload/upload_ack.h"

namespace velmora::client {

namespace {
constexpr uint8_t kAckMark = 0x06;
}

std::optional<UploadAck> DecodeUploadAck(std::string_view datagram) {
    if (datagram.size() < 4) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(datagram[i]); };
    if (byte(0) < kPacketStart || byte(0) > kPacketEnd || byte(3) != kAckMark) return std::nullopt;
    return UploadAck{byte(0), static_cast<uint16_t>(byte(1) << 8 | byte(2))};
}

void CAckWaiter::Expect(const CUploadPacket& packet) {
    std::lock_guard lock(m_mutex);
    m_expected = UploadAck{packet.type, packet.sequence};
    m_acknowledged = false;
}

void CAckWaiter::Offer(std::string_view datagram, uint32_t senderAddress) {
    if (senderAddress != m_target) return;
    const std::optional<UploadAck> ack = DecodeUploadAck(datagram);
    if (!ack) return;
    std::lock_guard lock(m_mutex);
    if (!m_expected || ack->type != m_expected->type || ack->sequence != m_expected->sequence) return;
    m_acknowledged = true;
    m_arrived.notify_all();
}

bool CAckWaiter::Wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, limit, [&] { return m_acknowledged; });
}

}  // namespace velmora::client
