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

// The packet kind an acknowledgement answers (1, 2 or 3): a datagram of at
// least 4 bytes whose byte 0 is a packet kind and byte 3 is 0x06; bytes 1 and
// 2 (a gateway may echo the sequence there, or not) and any further bytes are
// not examined.
std::optional<uint8_t> DecodeUploadAck(std::string_view datagram);

// Offered every datagram the upload socket receives; a wait ends only for an
// acknowledgement from the target address of the kind of the packet expected now.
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
    std::optional<uint8_t> m_expected;  // packet kind
    bool m_acknowledged = false;
};

}  // namespace velmora::client
