#include "tcp_session.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "socket_io.h"

namespace slavekit {
namespace {

using std::chrono::milliseconds;

constexpr size_t kHeaderSize = 6;  // transaction, protocol, length
// The pause while the rest of a header is on its way.
constexpr milliseconds kPartialHeaderPause{1};
constexpr milliseconds kIdleTimeout{60000};
// How long the rest of a request may take to follow its header.
constexpr milliseconds kBodyTimeout{500};

}  // namespace

CTcpSession::CTcpSession(int fd, CSlaveDeviceList& devices, const CHostCallbacks& callbacks)
    : m_fd(fd), m_callbacks(callbacks), m_handler(devices, callbacks) {}

CTcpSession::~CTcpSession() {
    Stop();
    close(m_fd);
}

bool CTcpSession::Start() {
    try {
        return m_thread.Start([this](velmora::CStopSignal& stop) { Run(stop); },
                              [this] { shutdown(m_fd, SHUT_RDWR); });
    } catch (const std::system_error&) {
        m_running = false;
        return false;
    }
}

void CTcpSession::Stop() {
    m_thread.Stop();
    m_running = false;
}

void CTcpSession::Run(velmora::CStopSignal& stop) {
    while (!stop.IsStopping()) {
        if (WaitForHeader(stop) != Wait::kReady || !HandleOneRequest(stop)) break;
    }
    Finish();
}

// The socket is closed by the owner once the thread has been joined; shutting it
// down here tells the master at once.
void CTcpSession::Finish() {
    shutdown(m_fd, SHUT_RDWR);
    m_running = false;
}

CTcpSession::Wait CTcpSession::WaitForHeader(velmora::CStopSignal& stop) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point idleDeadline = Clock::now() + kIdleTimeout;
    while (!stop.IsStopping()) {
        const auto idleLeft = std::chrono::duration_cast<milliseconds>(idleDeadline - Clock::now());
        if (idleLeft.count() <= 0) return Wait::kEnded;
        // A stop shuts the socket down, which ends this wait at once.
        pollfd entry{m_fd, POLLIN | POLLRDHUP, 0};
        const int ready = poll(&entry, 1, static_cast<int>(idleLeft.count()));
        if (ready < 0 && errno != EINTR) return Wait::kEnded;
        if (ready <= 0) continue;
        if (entry.revents & (POLLERR | POLLNVAL)) return Wait::kEnded;
        // Looking at the header without taking it tells how much has arrived.
        const ssize_t peeked = recv(m_fd, m_frame.data(), kHeaderSize, MSG_PEEK | MSG_DONTWAIT);
        if (peeked < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (peeked <= 0) return Wait::kEnded;  // the master closed, or the socket failed
        m_peeked = static_cast<size_t>(peeked);
        if (m_peeked == kHeaderSize) return Wait::kReady;
        // The master closed after part of a header: take it in so that it is reported.
        if (entry.revents & (POLLRDHUP | POLLHUP)) return Wait::kReady;
        // Part of a header: give the rest a moment.
        stop.WaitFor(kPartialHeaderPause);
    }
    return Wait::kEnded;
}

bool CTcpSession::HandleOneRequest(velmora::CStopSignal& stop) {
    uint8_t* const frame = m_frame.data();
    size_t received = 0;
    if (m_peeked < kHeaderSize) {
        ReceiveExact(m_fd, frame, m_peeked, kBodyTimeout, stop, received);
        if (received > 0) m_callbacks.FrameReceived(frame, received);
        return false;
    }
    const size_t bodyLength = static_cast<size_t>(frame[4] << 8 | frame[5]);
    if (kHeaderSize + bodyLength > kFrameSize) {
        // Reported as the header and six zero bytes; the oversized body is dropped.
        if (ReceiveExact(m_fd, frame, kHeaderSize, kBodyTimeout, stop, received) != ReceiveStatus::kComplete) {
            return false;
        }
        std::fill_n(frame + kHeaderSize, kHeaderSize, 0);
        m_callbacks.FrameReceived(frame, 2 * kHeaderSize);
        return Discard(m_fd, bodyLength, kBodyTimeout, stop) != ReceiveStatus::kClosed;
    }
    // The body may follow in later segments; it is waited for, within bounds.
    const ReceiveStatus status = ReceiveExact(m_fd, frame, kHeaderSize + bodyLength, kBodyTimeout, stop, received);
    m_callbacks.FrameReceived(frame, received);
    if (status == ReceiveStatus::kClosed) return false;
    // A short body, or one without unit and function code, gets no reply.
    if (status != ReceiveStatus::kComplete || bodyLength < 2) return true;

    const uint8_t unitId = frame[6];
    if (!m_handler.Answer(unitId, frame + 7, bodyLength - 1)) return true;

    std::array<uint8_t, 7 + kMaxReplyPdu> reply;
    const size_t pduLength = m_handler.ReplyLength();
    reply[0] = frame[0];
    reply[1] = frame[1];
    reply[2] = 0;
    reply[3] = 0;
    reply[4] = static_cast<uint8_t>((pduLength + 1) >> 8);
    reply[5] = static_cast<uint8_t>(pduLength + 1);
    reply[6] = unitId;
    std::copy_n(m_handler.Reply(), pduLength, reply.begin() + 7);
    SendReply(m_fd, reply.data(), 7 + pduLength);
    m_callbacks.FrameSent(reply.data(), 7 + pduLength);
    return true;
}

}  // namespace slavekit
