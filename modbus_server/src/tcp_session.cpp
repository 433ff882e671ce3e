#include "tcp_session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "request_frames.h"
#include "socket_io.h"

namespace slavekit {

CTcpSession::CTcpSession(int fd, CSlaveDeviceList& devices, const CHostCallbacks& callbacks,
                         const TcpSessionTimeouts& timeouts)
    : m_fd(fd), m_timeouts(timeouts), m_callbacks(callbacks), m_handler(devices, callbacks) {}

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
    // The header's bytes are taken as they come, so that poll sleeps until the
    // next one; a stop shuts the socket down, which ends the wait at once.
    size_t received = 0;
    if (ReceiveExact(m_fd, m_frame.data(), kMbapHeaderSize, m_timeouts.idle, stop, received, true) ==
        ReceiveStatus::kComplete) {
        return true;
    }
    if (received > 0) m_callbacks.FrameReceived(m_frame.data(), received);
    return false;
}

bool CTcpSession::HandleOneRequest(const velmora::CStopSignal& stop) {
    uint8_t* const frame = m_frame.data();
    const size_t bodyLength = MbapBodyLength(frame);
    if (kMbapHeaderSize + bodyLength > kMaxTcpRequest) {
        // Reported as the header and six zero bytes; the oversized body is dropped.
        std::fill_n(frame + kMbapHeaderSize, kMbapHeaderSize, 0);
        m_callbacks.FrameReceived(frame, 2 * kMbapHeaderSize);
        return Discard(m_fd, bodyLength, m_timeouts.body, stop) == ReceiveStatus::kComplete;
    }
    // The body may follow in later segments; it is waited for, within bounds.
    size_t received = 0;
    const ReceiveStatus status =
        ReceiveExact(m_fd, frame + kMbapHeaderSize, bodyLength, m_timeouts.body, stop, received);
    m_callbacks.FrameReceived(frame, kMbapHeaderSize + received);
    // A body that did not arrive in time leaves the stream out of step: whatever
    // follows cannot be told from a header, so the connection goes.
    if (status != ReceiveStatus::kComplete) return false;

    std::array<uint8_t, kMaxTcpReply> reply;
    const size_t replyLength = AnswerTcpRequest(m_handler, frame, bodyLength, reply);
    if (replyLength == 0) return true;
    SendReply(m_fd, reply.data(), replyLength);
    m_callbacks.FrameSent(reply.data(), replyLength);
    return true;
}

}  // namespace slavekit
