/*
 * Matches incoming datagrams against the packet just sent, across two threads. The sender calls
 * Expect, sends, then calls Wait, while the receive thread calls Offer; m_mutex guards the
 * expected kind and the flag they share.
 */
#include "upload/upload_ack.h"

namespace velmora::client {

namespace {
constexpr uint8_t kAckMark = 0x06;
}

std::optional<uint8_t> DecodeUploadAck(std::string_view datagram) {
    if (datagram.size() < 4) return std::nullopt;
    const auto kind = static_cast<uint8_t>(datagram[0]);
    // Bytes 02 00 07 06 give 2, while 04 00 07 06 gives none.
    if (kind < kPacketStart || kind > kPacketEnd || static_cast<uint8_t>(datagram[3]) != kAckMark) return std::nullopt;
    return kind;
}

void CAckWaiter::Expect(const CUploadPacket& packet) {
    std::lock_guard lock(m_mutex);
    m_expected = packet.type;
    m_acknowledged = false;
}

void CAckWaiter::Offer(std::string_view datagram, uint32_t senderAddress) {
    if (senderAddress != m_target) return;
    const std::optional<uint8_t> kind = DecodeUploadAck(datagram);
    if (!kind) return;
    std::lock_guard lock(m_mutex);
    // Before the first Expect m_expected is empty and equals no kind, so early datagrams are
    // dropped.
    if (kind != m_expected) return;
    m_acknowledged = true;
    m_arrived.notify_all();
}

bool CAckWaiter::Wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    // The predicate lets an acknowledgement that came before the wait count at once, and sees
    // through spurious wake-ups.
    return m_arrived.wait_for(lock, limit, [&] { return m_acknowledged; });
}

}  // namespace velmora::client
