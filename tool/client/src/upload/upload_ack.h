#pragma once
// Acknowledgements of upload datagrams, and the wait for the one that answers
// the packet just sent.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "upload/upload_packets.h"

namespace velmora::client {

struct UploadAck {
    uint8_t type = 0;       // 1, 2 or 3: the packet kind it answers
    uint16_t sequence = 0;  // the sequence number it answers
};

// At least 4 bytes, byte 0 a packet kind, byte 3 0x06; bytes 1-2 the sequence.
std::optional<UploadAck> DecodeUploadAck(std::string_view datagram);

// Offered every datagram the upload socket receives; a wait ends only for an
// acknowledgement from the target address of the packet expected now.
class CAckWaiter {
public:
    explicit CAckWaiter(uint32_t targetAddress) : m_target(targetAddress) {}

    // Forgets any earlier acknowledgement; from now on only this packet's counts.
    void Expect(const CUploadPacket& packet);
    // Called on the receive thread; the sender address in host order.
    void Offer(std::string_view datagram, uint32_t senderAddress);
    // True when the expected acknowledgement came within the time.
    bool Wait(std::chrono::milliseconds limit);

private:
    const uint32_t m_target;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::optional<UploadAck> m_expected;
    bool m_acknowledged = false;
};

}  // namespace velmora::client
