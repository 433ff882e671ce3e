#include "tcp_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "socket_io.h"

namespace slavekit {
namespace {

using std::chrono::milliseconds;

constexpr size_t kHeaderSize = 6;  // transaction, protocol, length
constexpr size_t kFrameBuffer = 4096;
constexpr int kPollGranularityMs = 1;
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
        if (Clock::now() >= idleDeadline) return Wait::kEnded;
        pollfd entry{m_fd, POLLIN | POLLRDHUP, 0};
        const int ready = poll(&entry, 1, kPollGranularityMs);
        if (ready < 0 && errno != EINTR) return Wait::kEnded;
        if (ready <= 0) continue;
        if (entry.revents & (POLLERR | POLLNVAL)) return Wait::kEnded;
        int readable = 0;
        if (ioctl(m_fd, FIONREAD, &readable) != 0) return Wait::kEnded;
        if (readable >= static_cast<int>(kHeaderSize)) return Wait::kReady;
        if (readable == 0) return Wait::kEnded;  // readable with nothing to read: the master closed
        // The master closed after part of a header: take it in so that it is reported.
        if (entry.revents & (POLLRDHUP | POLLHUP)) return Wait::kReady;
        // Part of a header: give the rest a moment.
        stop.WaitFor(milliseconds(kPollGranularityMs));
    }
    return Wait::kEnded;
}

bool CTcpSession::HandleOneRequest(velmora::CStopSignal& stop) {
    std::array<uint8_t, kFrameBuffer> frame{};
    size_t received = 0;
    if (ReceiveExact(m_fd, frame.data(), kHeaderSize, kBodyTimeout, stop, received) !=
        ReceiveStatus::kComplete) {
        if (received > 0) m_callbacks.FrameReceived(frame.data(), received);
        return false;
    }
    const size_t bodyLength = static_cast<size_t>(frame[4] << 8 | frame[5]);
    if (kHeaderSize + bodyLength > kFrameBuffer) {
        // Reported as the header and six zero bytes; the oversized body is dropped.
        m_callbacks.FrameReceived(frame.data(), 2 * kHeaderSize);
        return Discard(m_fd, bodyLength, kBodyTimeout, stop) != ReceiveStatus::kClosed;
    }
    const ReceiveStatus body =
        ReceiveExact(m_fd, frame.data() + kHeaderSize, bodyLength, kBodyTimeout, stop, received);
    m_callbacks.FrameReceived(frame.data(), kHeaderSize + received);
    if (body == ReceiveStatus::kClosed) return false;
    // A short body, or one without unit and function code, gets no reply.
    if (body != ReceiveStatus::kComplete || bodyLength < 2) return true;

    const uint8_t unitId = frame[6];
    if (!m_handler.Answer(unitId, frame.data() + 7, bodyLength - 1)) return true;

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
