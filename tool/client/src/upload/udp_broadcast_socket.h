#pragma once
// The upload's UDP endpoint: datagrams to one IPv4 address and port, and a
// receive thread that hands every datagram that arrives to the owner.
#include <cstdint>
#include <string_view>

#include "common/stoppable_thread.h"
#include "common/wake_signal.h"

namespace velmora::client {

class IUdpReceiver {
public:
    virtual ~IUdpReceiver() = default;
    // Called on the receive thread; the sender's address in host order.
    virtual void OnUdpReceive(std::string_view datagram, uint32_t senderAddress) = 0;
};

class CUdpBroadcastSocket {
public:
    static constexpr std::size_t kMaxDatagram = 5200;

    // The target address in host order.
    CUdpBroadcastSocket(IUdpReceiver& owner, uint32_t targetAddress, uint16_t targetPort);
    virtual ~CUdpBroadcastSocket();
    CUdpBroadcastSocket(const CUdpBroadcastSocket&) = delete;
    CUdpBroadcastSocket& operator=(const CUdpBroadcastSocket&) = delete;

    // A datagram socket with broadcast sending enabled, and the receive thread.
    virtual bool Open();
    // One datagram to the target; false for an empty one or a failed send.
    virtual bool Send(std::string_view datagram);
    // Stops the receive thread and closes the socket. Safe to repeat.
    virtual bool Close();

protected:
    virtual void OnReceive(std::string_view datagram, uint32_t senderAddress);

private:
    void Receive(CStopSignal& stop);

    IUdpReceiver& m_owner;
    const uint32_t m_targetAddress;
    const uint16_t m_targetPort;
    int m_socket = -1;
    CWakeSignal m_wake;
    CStoppableThread m_thread;
};

}  // namespace velmora::client
