/*
 * Sends on the caller's thread and receives on a second one, both over a single non-blocking
 * socket. Open creates the socket before the thread that reads it, and Close takes them down in
 * the opposite order. Stopping the thread raises m_wake, which the receive loop passes to its wait
 * along with the socket.
 */
#include "upload/udp_broadcast_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace velmora::client {
namespace {
// Time limit of one wait, after which the loop looks at the stop flag again.
constexpr std::chrono::milliseconds kReceiveWait{100};
}

CUdpBroadcastSocket::CUdpBroadcastSocket(IUdpReceiver& owner, uint32_t targetAddress, uint16_t targetPort)
    : m_owner(owner), m_targetAddress(targetAddress), m_targetPort(targetPort) {}

CUdpBroadcastSocket::~CUdpBroadcastSocket() { Close(); }

bool CUdpBroadcastSocket::Open() {
    // A repeated Open starts afresh, so the earlier thread and descriptor are not left behind.
    Close();
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0) return false;
    const int on = 1;
    // Cleared before the thread starts, since the stop of an earlier run may have raised it.
    m_wake.Clear();
    if (setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        !m_thread.Start([this](CStopSignal& stop) { Receive(stop); }, [this] { m_wake.Raise(); })) {
        Close();
        return false;
    }
    return true;
}

bool CUdpBroadcastSocket::Send(std::string_view datagram) {
    if (datagram.empty() || m_socket < 0) return false;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // Port and address are kept in host order and swapped to network order here.
    target.sin_port = htons(m_targetPort);
    target.sin_addr.s_addr = htonl(m_targetAddress);
    const ssize_t sent = sendto(m_socket, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // On a non-blocking socket a full send buffer gives -1, which is reported as false and not
    // retried.
    return sent == static_cast<ssize_t>(datagram.size());
}

bool CUdpBroadcastSocket::Close() {
    // The thread goes first: it could otherwise read from a descriptor number the system has
    // already given to something else.
    m_thread.Stop();
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    return true;
}

void CUdpBroadcastSocket::OnReceive(std::string_view datagram, uint32_t senderAddress) {
    m_owner.OnUdpReceive(datagram, senderAddress);
}

void CUdpBroadcastSocket::Receive(CStopSignal& stop) {
    std::vector<char> buffer(kMaxDatagram);
    while (!stop.IsStopping()) {
        if (WaitFor(m_socket, POLLIN, m_wake, kReceiveWait) != WaitResult::kReady) continue;
        // One wake can stand for several queued datagrams, so they are read until recvfrom fails,
        // normally because the queue is empty. Testing the stop flag each time keeps steady
        // traffic from holding up Close.
        while (!stop.IsStopping()) {
            sockaddr_in sender{};
            socklen_t senderSize = sizeof sender;
            const ssize_t received = recvfrom(m_socket, buffer.data(), buffer.size(), 0,
                                              reinterpret_cast<sockaddr*>(&sender), &senderSize);
            // A length of 0 is an empty datagram, not an end of stream, and is handed on.
            if (received < 0) break;
            OnReceive(std::string_view(buffer.data(), static_cast<std::size_t>(received)),
                      ntohl(sender.sin_addr.s_addr));
        }
    }
}

}  // namespace velmora::client
