/*
 * Serves scripted replies from a thread of its own, one connection at a time: Run accepts, Serve
 * reads the request, records it and sends the pieces. The constructor listens before it starts the
 * thread, so a client can connect as soon as the object exists. Waiting is cut into short slices
 * with a look at m_stop in between, which lets the destructor join soon.
 */
#include "support/scripted_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace velmora::client::testing {
namespace {

constexpr int kSliceMs = 20;

// Bytes of one request: its head and as much body as Content-Length names.
bool RequestComplete(const std::string& bytes) {
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const std::size_t field = bytes.find("Content-Length: ");
    // 16 is the length of "Content-Length: ". If the field is missing, find gives npos, which is
    // not below end, and the body counts as empty. With the head ending at 100 and a length of 20,
    // the request is complete at 124 bytes.
    const std::size_t length = field < end ? std::strtoul(bytes.c_str() + field + 16, nullptr, 10) : 0;
    return bytes.size() >= end + 4 + length;
}

}  // namespace

std::string OkReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type:text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

CScriptedHttpServer::CScriptedHttpServer(ScriptedReply reply) : m_reply(std::move(reply)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one; getsockname below reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

CScriptedHttpServer::~CScriptedHttpServer() {
    // The flag has to be set before the join, or Run would never leave its loop. The listener is
    // closed last because the thread uses it until then.
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

std::vector<std::string> CScriptedHttpServer::Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Returns false when the server was stopped during the wait, which tells Serve to give up the rest
// of its script.
bool CScriptedHttpServer::Sleep(std::chrono::milliseconds time) const {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
        if (m_stop) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !m_stop;
}

void CScriptedHttpServer::Run() {
    while (!m_stop) {
        pollfd listener{m_listener, POLLIN, 0};
        if (poll(&listener, 1, kSliceMs) <= 0) continue;
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(fd);
        close(fd);
    }
}

void CScriptedHttpServer::Serve(int fd) {
    std::string request;
    while (m_reply.readRequest && !m_stop && !RequestComplete(request)) {
        pollfd client{fd, POLLIN, 0};
        if (poll(&client, 1, kSliceMs) <= 0) continue;
        char buffer[4096];
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // The client closed or the read failed; what has arrived so far is still recorded and
        // answered.
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the reply goes out, so a client that has its reply will find its request
        // in Requests. With readRequest off an empty entry is added.
        m_requests.push_back(request);
    }
    for (std::size_t i = 0; i < m_reply.pieces.size(); ++i) {
        if (i > 0 && !Sleep(m_reply.gap)) return;
        // Without MSG_NOSIGNAL a client that has already closed would end the whole test program
        // with SIGPIPE.
        send(fd, m_reply.pieces[i].data(), m_reply.pieces[i].size(), MSG_NOSIGNAL);
    }
    // Holding the connection open keeps the thread here until the server stops, so no further
    // connection is served.
    if (!m_reply.closeAfter) {
        while (Sleep(std::chrono::milliseconds(kSliceMs))) {
        }
    }
}

}  // namespace velmora::client::testing
