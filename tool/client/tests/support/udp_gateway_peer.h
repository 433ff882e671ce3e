#pragma once
// A gateway's upload receiver on 127.0.0.1 for tests: it keeps every datagram
// that arrives and answers each with the acknowledgements a script gives
// (its own by default), sent from its address or from a foreign one.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "upload/md5_digest.h"

namespace velmora::client::testing {

struct PeerAck {
    std::string bytes;
    bool foreign = false;  // sent from 127.0.0.2
};

// The acknowledgement of a datagram as a gateway sends it: kind, sequence, 0x06.
std::string AckOf(const std::string& datagram);

class CUdpGatewayPeer {
public:
    // Gets each datagram and its index among those received; returns what to send back.
    using Script = std::function<std::vector<PeerAck>(const std::string& datagram, std::size_t index)>;

    explicit CUdpGatewayPeer(Script script = {});
    ~CUdpGatewayPeer();
    CUdpGatewayPeer(const CUdpGatewayPeer&) = delete;
    CUdpGatewayPeer& operator=(const CUdpGatewayPeer&) = delete;

    uint16_t Port() const { return m_port; }
    // Every datagram received, once none is left unread in the socket.
    std::vector<std::string> Datagrams();
    // Waits until `count` datagrams have arrived; false when the limit passed first.
    bool WaitForDatagrams(std::size_t count, std::chrono::milliseconds limit);

private:
    void Run();
    void Send(const PeerAck& ack, const void* to, unsigned toSize);

    Script m_script;
    int m_socket = -1;
    int m_foreign = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_received;
    bool m_reading = false;  // a datagram is taken from the socket but not yet kept
    std::vector<std::string> m_datagrams;
    std::thread m_thread;
};

// An upload put back together from its datagrams in the order received.
struct ReassembledUpload {
    bool wellFormed = false;  // start, data in sequence, end, nothing else
    uint32_t announcedLength = 0;
    Md5Digest announcedDigest{};
    std::string content;
};
ReassembledUpload Reassemble(const std::vector<std::string>& datagrams);

}  // namespace velmora::client::testing
