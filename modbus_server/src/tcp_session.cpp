#include "tcp_session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "socket_io.h"

namespace slavekit {
namespace {

constexpr size_t kHeaderSize = 6;  // transaction, protocol, length

}  // namespace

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
    if (ReceiveExact(m_fd, m_frame.data(), kHeaderSize, m_timeouts.idle, stop, received, true) ==
        ReceiveStatus::kComplete) {
        return true;
    }
    if (received > 0) m_callbacks.FrameReceived(m_frame.data(), received);
    return false;
}

bool CTcpSession::HandleOneRequest(const velmora::CStopSignal& stop) {
    uint8_t* const frame = m_frame.data();
    const size_t bodyLength = static_cast<size_t>(frame[4] << 8 | frame[5]);
    if (kHeaderSize + bodyLength > kFrameSize) {
        // Reported as the header and six zero bytes; the oversized body is dropped.
        std::fill_n(frame + kHeaderSize, kHeaderSize, 0);
        m_callbacks.FrameReceived(frame, 2 * kHeaderSize);
        return Discard(m_fd, bodyLength, m_timeouts.body, stop) == ReceiveStatus::kComplete;
    }
    // The body may follow in later segments; it is waited for, within bounds.
    size_t received = 0;
    const ReceiveStatus status =
        ReceiveExact(m_fd, frame + kHeaderSize, bodyLength, m_timeouts.body, stop, received);
    m_callbacks.FrameReceived(frame, kHeaderSize + received);
    // A body that did not arrive in time leaves the stream out of step: whatever
    // follows cannot be told from a header, so the connection goes.
    if (status != ReceiveStatus::kComplete) return false;
    // A request without unit and function code gets no reply.
    if (bodyLength < 2) return true;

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
