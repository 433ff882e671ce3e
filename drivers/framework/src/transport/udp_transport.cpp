// UDP transport: requests go to the device's address and port as single
// datagrams; only datagrams from that address and port are taken as replies.
// A failed transaction moves the channel to a new socket on a new local port.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "transport/reply_collector.h"
#include "transport/socket_address.h"
#include "transport/transport_base.h"

namespace velmora::drivers {
namespace {

bool SamePeer(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

class CUdpTransport final : public CTransportBase {
public:
    explicit CUdpTransport(const NetworkSettings& settings) : m_settings(settings), m_peer(PeerAddress(settings)) {}
    ~CUdpTransport() override { CloseDescriptor(m_fd); }

    TransportKind Kind() const override { return TransportKind::kUdp; }

    bool EnsureOpen() override {
        std::lock_guard lock(m_mutex);
        if (Interrupted()) return false;
        if (m_fd >= 0 && m_reopen) CloseDescriptor(m_fd);
        return m_fd >= 0 || OpenSocket();
    }

    std::string OpenError() const override {
        std::lock_guard lock(m_mutex);
        return m_openError;
    }

    std::optional<std::chrono::milliseconds> DiscardLateReply() override {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0 || !m_peer) return std::nullopt;
        const auto late = SinceSent(DiscardUntilQuiet(m_fd, Wake(), std::chrono::milliseconds(m_settings.timeoutMs),
                                                      [this](std::span<uint8_t> buffer, size_t& received) {
                                                          return ReadDatagram(buffer, received);
                                                      }));
        // The new socket takes its port while the old one still holds its
        // own, so a reply later still goes to a port nobody reads.
        const int old = m_fd;
        m_fd = -1;
        OpenSocket(true);
        ::close(old);
        return late;
    }

    FrameStatus Transact(std::span<const uint8_t> request, const IFraming& framing, CFrameBuffer& reply) override {
        std::lock_guard lock(m_mutex);
        if (Interrupted()) return FrameStatus::kTimedOut;
        if (!m_peer || (m_fd < 0 && !OpenSocket())) return FrameStatus::kError;
        DrainLeftovers();
        const ssize_t sent = ::sendto(m_fd, request.data(), request.size(), MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&*m_peer), sizeof *m_peer);
        if (sent != static_cast<ssize_t>(request.size())) {
            m_reopen = true;
            return FrameStatus::kError;
        }
        MarkSent();
        return CollectReply(m_fd, Wake(), std::chrono::milliseconds(m_settings.timeoutMs), framing, reply,
                            [this](std::span<uint8_t> buffer, size_t& received) { return ReadDatagram(buffer, received); });
    }

    void Close() override {
        std::lock_guard lock(m_mutex);
        CloseDescriptor(m_fd);
        m_reopen = true;
    }

private:
    // A new socket; `newPort` binds it to a port that no socket holds now
    // (before the address may be shared, so the system skips ports in use).
    bool OpenSocket(bool newPort = false) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (m_fd < 0 || (newPort && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) ||
            ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
            m_openError = ErrorText("A datagram socket cannot be opened", errno);
            CloseDescriptor(m_fd);
            return false;
        }
        m_reopen = false;
        m_openError.clear();
        return true;
    }

    // One datagram of the device; others are ignored.
    ChunkResult ReadDatagram(std::span<uint8_t> buffer, size_t& received) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return errno == EAGAIN || errno == EINTR ? ChunkResult::kIgnored : ChunkResult::kFailed;
        if (!SamePeer(from, *m_peer)) return ChunkResult::kIgnored;
        if (n == 0 || static_cast<size_t>(n) > buffer.size()) return ChunkResult::kFailed;
        received = static_cast<size_t>(n);
        return ChunkResult::kData;
    }

    // Discards datagrams that arrived after an earlier request timed out.
    void DrainLeftovers() {
        uint8_t scratch[kFrameCapacity];
        while (::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT) >= 0 || errno == EINTR) {
        }
    }

    NetworkSettings m_settings;
    std::optional<sockaddr_in> m_peer;
    mutable std::mutex m_mutex;
    int m_fd = -1;
    bool m_reopen = true;
    std::string m_openError;
};

}  // namespace

std::unique_ptr<ITransport> MakeUdpTransport(const NetworkSettings& settings) {
    return std::make_unique<CUdpTransport>(settings);
}

}  // namespace velmora::drivers
