/*
 * Performs one request and reply on a non-blocking socket that SoapPostTo opens and that closes
 * when it returns. Connect, Send and Receive run in that order, each only after the one before
 * succeeded, and leave their waiting to WaitFor, which gets the cancel signal together with the
 * socket. Received bytes pass through a CReplyReader, which decides when the reply is whole, so
 * the receive loop needs no knowledge of framing.
 */
#include "transport/soap_post.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "transport/reply_reader.h"

namespace velmora::client {
namespace {

// The most one recv takes; the limit for the whole reply is the reader's capacity.
constexpr std::size_t kReceiveSlice = 64 * 1024;

class CSocket {
public:
    CSocket() : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~CSocket() {
        if (m_fd >= 0) close(m_fd);
    }
    // A copy would close the same descriptor twice.
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// The signal of calls made without a cancel: never raised.
const CWakeSignal& NeverRaised() {
    static const CWakeSignal signal;
    return signal;
}

SoapResult Connect(int fd, const SoapDestination& destination, const CWakeSignal& cancel) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(destination.port);
    if (inet_pton(AF_INET, destination.address.c_str(), &address.sin_addr) != 1) return SoapResult::kConnectFailed;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return SoapResult::kOk;
    // On a non-blocking socket this is the normal answer while the handshake is under way.
    if (errno != EINPROGRESS) return SoapResult::kConnectFailed;
    switch (WaitFor(fd, POLLOUT, cancel, kConnectWait)) {
    case WaitResult::kReady: break;
    case WaitResult::kWoken: return SoapResult::kStopped;
    case WaitResult::kTimedOut: return SoapResult::kConnectFailed;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Writable means only that the attempt has ended; SO_ERROR tells whether it succeeded.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return SoapResult::kConnectFailed;
    return SoapResult::kOk;
}

SoapResult Send(int fd, std::string_view request, std::chrono::milliseconds wait, const CWakeSignal& cancel) {
    while (!request.empty()) {
        // A send may take only part of the request, so the rest goes round again. MSG_NOSIGNAL
        // turns a closed peer into an error instead of a SIGPIPE, which by default would end the
        // process.
        const ssize_t sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            request.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The wait starts anew each time the buffer is full, so it limits one stall and not
            // the whole send.
            const WaitResult waited = WaitFor(fd, POLLOUT, cancel, wait);
            if (waited == WaitResult::kWoken) return SoapResult::kStopped;
            if (waited != WaitResult::kReady) return SoapResult::kSendFailed;
            continue;
        }
        return SoapResult::kSendFailed;
    }
    return SoapResult::kOk;
}

SoapResult Receive(int fd, std::size_t capacity, std::chrono::milliseconds wait, const CWakeSignal& cancel,
                   std::string& body) {
    CReplyReader reader(capacity);
    std::string slice(kReceiveSlice, '\0');
    while (reader.CurrentState() == CReplyReader::State::kNeedMore) {
        const WaitResult waited = WaitFor(fd, POLLIN, cancel, wait);
        if (waited == WaitResult::kWoken) return SoapResult::kStopped;
        if (waited != WaitResult::kReady) {
            // Silence completes a reply framed by the close; one still unfinished under another
            // framing fails with kBadReply.
            reader.WaitRanOut();
            break;
        }
        const ssize_t got = recv(fd, slice.data(), slice.size(), 0);
        if (got > 0) {
            reader.Feed(std::string_view(slice.data(), static_cast<std::size_t>(got)));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            // An orderly close and a lasting error both end here; an interrupted or empty read
            // just goes round to wait again.
            reader.PeerClosed();
        }
    }
    if (reader.CurrentState() != CReplyReader::State::kComplete) return reader.Failure();
    body = reader.TakeBody();
    return SoapResult::kOk;
}

}  // namespace

SoapResult SoapPostTo(const SoapDestination& destination, std::string_view request, std::size_t capacity,
                      std::string* body, const CWakeSignal* cancelOrNull) {
    const CWakeSignal& cancel = cancelOrNull ? *cancelOrNull : NeverRaised();
    if (cancel.Raised()) return SoapResult::kStopped;
    if (body) body->clear();
    CSocket socket;
    if (socket.Fd() < 0) return SoapResult::kNoSocket;
    const int one = 1;
    // Lets small segments go out without Nagle's delay. The result is ignored, since the exchange
    // works without the option.
    setsockopt(socket.Fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    SoapResult result = Connect(socket.Fd(), destination, cancel);
    if (result == SoapResult::kOk) result = Send(socket.Fd(), request, destination.replyWait, cancel);
    if (result != SoapResult::kOk || !body) return result;
    return Receive(socket.Fd(), capacity, destination.replyWait, cancel, *body);
}

}  // namespace velmora::client
