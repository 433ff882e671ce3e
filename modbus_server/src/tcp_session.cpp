#include "tcp_session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "request_frames.h"
#include "socket_io.h"

namespace slavekit {

CTcpSession::CTcpSession(int fd, uint32_t address, CSlaveDeviceList& devices, const CHostCallbacks& callbacks,
                         const TcpSessionTimeouts& timeouts)
    : m_fd(fd), m_address(address), m_timeouts(timeouts), m_callbacks(callbacks), m_handler(devices, callbacks) {
    Heard();
}

CTcpSession::~CTcpSession() {
    Stop();
    close(m_fd);
}

bool CTcpSession::Start() {
    SetReceiveTimeout(m_fd, m_timeouts.idle);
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

void CTcpSession::Heard() {
    m_lastHeard.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

std::chrono::steady_clock::time_point CTcpSession::LastHeard() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(m_lastHeard.load(std::memory_order_relaxed)));
}

void CTcpSession::Run(velmora::CStopSignal& stop) {
    while (!stop.IsStopping()) {
        if (!ReceiveHeader(stop) || !HandleOneRequest(stop)) break;
    }
    Finish();
}

// The socket is closed by the owner once the thread has been joined; shutting it
// down here tells the master at once.
void CTcpSession::Finish() {
    shutdown(m_fd, SHUT_RDWR);
    m_running = false;
}

bool CTcpSession::ReceiveHeader(const velmora::CStopSignal& stop) {
    // A master sends a request at once, so one blocking receive usually takes
    // all of it. It waits at most the idle time (the socket's receive time-out);
    // a stop shuts the socket down, which ends it at once.
    const auto start = std::chrono::steady_clock::now();
    if (m_pending == 0) {
        const ssize_t got = recv(m_fd, m_frame.data(), m_frame.size(), 0);
        if (got == 0 || (got < 0 && errno != EINTR)) return false;
        if (got > 0) {
            m_pending = static_cast<size_t>(got);
            Heard();
        }
    }
    if (m_pending >= kMbapHeaderSize) return true;
    // The rest of the header is waited for in poll, within what is left of the idle time.
    const auto left = m_timeouts.idle - std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start);
    size_t received = 0;
    const ReceiveStatus status = ReceiveExact(m_fd, m_frame.data() + m_pending, kMbapHeaderSize - m_pending, left,
                                              stop, received, true);
    m_pending += received;
    if (status == ReceiveStatus::kComplete) return true;
    if (m_pending > 0) m_callbacks.FrameReceived(m_frame.data(), m_pending);
    return false;
}

bool CTcpSession::HandleOneRequest(const velmora::CStopSignal& stop) {
    uint8_t* const frame = m_frame.data();
    const size_t bodyLength = MbapBodyLength(frame);
    const size_t frameLength = kMbapHeaderSize + bodyLength;
    if (frameLength > kMaxTcpRequest) {
        // Reported as the header and six zero bytes; the oversized body is
        // dropped, with the part of it that has come already.
        std::fill_n(frame + kMbapHeaderSize, kMbapHeaderSize, 0);
        m_callbacks.FrameReceived(frame, 2 * kMbapHeaderSize);
        const size_t bodyHere = m_pending - kMbapHeaderSize;
        m_pending = 0;
        return Discard(m_fd, bodyLength - bodyHere, m_timeouts.body, stop) == ReceiveStatus::kComplete;
    }
    // The body may follow in later segments; it is waited for, within bounds.
    if (m_pending < frameLength) {
        size_t received = 0;
        const ReceiveStatus status =
            ReceiveExact(m_fd, frame + m_pending, frameLength - m_pending, m_timeouts.body, stop, received);
        m_pending += received;
        // A body that did not arrive in time leaves the stream out of step:
        // whatever follows cannot be told from a header, so the connection goes.
        if (status != ReceiveStatus::kComplete) {
            m_callbacks.FrameReceived(frame, m_pending);
            return false;
        }
    }
    m_callbacks.FrameReceived(frame, frameLength);
    m_requested.store(true, std::memory_order_relaxed);

    std::array<uint8_t, kMaxTcpReply> reply;
    const size_t replyLength = AnswerTcpRequest(m_handler, frame, bodyLength, reply);
    // Bytes beyond this request begin the next one.
    m_pending -= frameLength;
    std::memmove(frame, frame + frameLength, m_pending);
    if (replyLength == 0) return true;
    SendReply(m_fd, reply.data(), replyLength);
    m_callbacks.FrameSent(reply.data(), replyLength);
    return true;
}

}  // namespace slavekit
