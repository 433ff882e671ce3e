// TCP transport: one connection, re-established after a failed send, a failed
// transaction or a connection the peer closed.
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "transport/reply_collector.h"
#include "transport/socket_address.h"
#include "transport/transport_base.h"

namespace velmora::drivers {
namespace {

constexpr std::chrono::milliseconds kMinimumConnectTimeout{1000};

// A non-blocking connect bounded by the time-out; the socket stays non-blocking.
// On failure -1, and `error` holds the reason.
int ConnectWithin(const sockaddr_in& peer, const CWakeSignal& wake, std::chrono::milliseconds timeout, int& error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) return fd;
    error = errno;
    if (error == EINPROGRESS) {
        error = ETIMEDOUT;
        socklen_t length = sizeof error;
        if (WaitFor(fd, POLLOUT, wake, timeout) == WaitResult::kReady &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return fd;
    }
    CloseDescriptor(fd);
    return -1;
}

class CTcpTransport final : public CTransportBase {
public:
    explicit CTcpTransport(const NetworkSettings& settings) : m_settings(settings) {}
    ~CTcpTransport() override { CloseDescriptor(m_fd); }

    TransportKind Kind() const override { return TransportKind::kTcp; }

    bool EnsureOpen() override {
        std::lock_guard lock(m_mutex);
        if (Interrupted()) return false;
        if (m_fd >= 0 && m_reconnect) CloseDescriptor(m_fd);
        return m_fd >= 0 || Connect();
    }

    std::string OpenError() const override {
        std::lock_guard lock(m_mutex);
        return m_openError;
    }

    std::optional<std::chrono::milliseconds> DiscardLateReply() override {
        std::lock_guard lock(m_mutex);
        if (m_fd < 0 || m_reconnect) return std::nullopt;
        const auto late = SinceSent(DiscardUntilQuiet(m_fd, Wake(), Timeout(), [this](std::span<uint8_t> buffer, size_t& received) {
            return ChunkFromRead(::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT), received);
        }));
        // A reply later still goes to a closed connection.
        CloseDescriptor(m_fd);
        m_reconnect = true;
        return late;
    }

    FrameStatus Transact(std::span<const uint8_t> request, const IFraming& framing, CFrameBuffer& reply) override {
        std::lock_guard lock(m_mutex);
        if (Interrupted()) return FrameStatus::kTimedOut;
        // A connection given up after a failed transaction, or closed by the
        // peer since the last reply, is opened again before the request.
        if (m_fd >= 0 && (m_reconnect || !DrainLeftovers())) CloseDescriptor(m_fd);
        const bool reused = m_fd >= 0;
        const FrameStatus status = SendAndCollect(request, framing, reply);
        if (!reused || status != FrameStatus::kError || reply.Size() != 0) return status;
        // A peer that closes after each reply may close while the request is
        // on its way, unread: ask once more on a new connection.
        CloseDescriptor(m_fd);
        return SendAndCollect(request, framing, reply);
    }

    void Close() override {
        std::lock_guard lock(m_mutex);
        CloseDescriptor(m_fd);
        m_reconnect = true;
    }

private:
    std::chrono::milliseconds Timeout() const { return std::chrono::milliseconds(m_settings.timeoutMs); }
    std::string Where() const { return m_settings.address + ":" + std::to_string(m_settings.port); }

    // Connects to the device; on failure no socket is kept and the reason is noted.
    bool Connect() {
        const auto peer = PeerAddress(m_settings);
        if (!peer) {
            m_openError = Where() + " is not an IPv4 address";
            return false;
        }
        int error = 0;
        m_fd = ConnectWithin(*peer, Wake(), std::max(Timeout(), kMinimumConnectTimeout), error);
        if (m_fd < 0) {
            m_openError = ErrorText(Where() + " cannot be reached", error);
            return false;
        }
        m_reconnect = false;
        m_openError.clear();
        return true;
    }

    FrameStatus SendAndCollect(std::span<const uint8_t> request, const IFraming& framing, CFrameBuffer& reply) {
        if (m_fd < 0 && !Connect()) return Broken();
        const ssize_t sent = ::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL);
        if (sent != static_cast<ssize_t>(request.size())) return Broken();
        MarkSent();
        return CollectReply(m_fd, Wake(), Timeout(), framing, reply, [this](std::span<uint8_t> buffer, size_t& received) {
            return ChunkFromRead(::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT), received);
        });
    }

    FrameStatus Broken() {
        m_reconnect = true;
        return FrameStatus::kError;
    }

    // Discards bytes a late reply left behind; false when the peer has closed.
    bool DrainLeftovers() {
        uint8_t scratch[kFrameCapacity];
        while (true) {
            const ssize_t n = ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    NetworkSettings m_settings;
    mutable std::mutex m_mutex;
    int m_fd = -1;
    bool m_reconnect = true;
    std::string m_openError;
};

}  // namespace

std::unique_ptr<ITransport> MakeTcpTransport(const NetworkSettings& settings) {
    return std::make_unique<CTcpTransport>(settings);
}

}  // namespace velmora::drivers
