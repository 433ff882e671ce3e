#include "tcp_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <string>
#include <system_error>

namespace slavekit {
namespace {

// Waited out when accept fails for want of descriptors or memory.
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

int OpenListener(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, INT_MAX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

CTcpListenThread::~CTcpListenThread() { Stop(); }

bool CTcpListenThread::Start(uint16_t port) {
    m_listenFd = OpenListener(port);
    if (m_listenFd < 0) return false;
    try {
        m_thread.Start([this](velmora::CStopSignal& stop) { AcceptLoop(stop); },
                       [this] { shutdown(m_listenFd, SHUT_RDWR); });
    } catch (const std::system_error&) {
        close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    return true;
}

void CTcpListenThread::Stop() {
    m_thread.Stop();
    if (m_listenFd >= 0) {
        close(m_listenFd);
        m_listenFd = -1;
    }
    std::lock_guard lock(m_sessionsLock);
    for (auto& session : m_sessions) session->Stop();
    m_sessions.clear();
}

void CTcpListenThread::AcceptLoop(velmora::CStopSignal& stop) {
    while (!stop.IsStopping()) {
        const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            AddSession(fd);
            continue;
        }
        if (stop.IsStopping()) break;
        switch (errno) {
        case EINTR: case ECONNABORTED: case EAGAIN: case EPROTO:
            continue;
        case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM:
            stop.WaitFor(kAcceptRetryDelay);
            continue;
        default:
            return;
        }
    }
}

void CTcpListenThread::AddSession(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Heard from the moment it was accepted, before any other session is stopped.
    auto session = std::make_unique<CTcpSession>(fd, m_devices, m_callbacks, m_limits.timeouts);
    std::unique_ptr<CTcpSession> idlest;
    {
        std::lock_guard lock(m_sessionsLock);
        std::erase_if(m_sessions, [](const auto& ended) { return !ended->IsRunning(); });
        if (m_sessions.size() >= m_limits.maxConnections) idlest = TakeIdlest();
    }
    // A quiet master gives way, so that masters that come later are never locked out.
    if (idlest) {
        ReportClosed(*idlest);
        idlest.reset();
    }
    if (!session->Start()) return;  // deleting it closes the socket
    std::lock_guard lock(m_sessionsLock);
    m_sessions.push_back(std::move(session));
}

std::unique_ptr<CTcpSession> CTcpListenThread::TakeIdlest() {
    const auto idlest = std::min_element(m_sessions.begin(), m_sessions.end(), [](const auto& a, const auto& b) {
        return a->LastHeard() < b->LastHeard();
    });
    if (idlest == m_sessions.end()) return nullptr;
    std::unique_ptr<CTcpSession> taken = std::move(*idlest);
    m_sessions.erase(idlest);
    return taken;
}

void CTcpListenThread::ReportClosed(const CTcpSession& session) {
    const auto idle = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                       session.LastHeard());
    const std::string text = "Modbus TCP connection from " + session.Peer() + " closed after " +
                             std::to_string(idle.count()) + " s idle: " + std::to_string(m_limits.maxConnections) +
                             " connections are served already";
    m_callbacks.ReportError(text.c_str());
}

bool CTcpSlaveServer::Start(uint16_t port) {
    std::lock_guard lock(m_control);
    if (m_listener) return false;
    m_port = port;
    auto listener = std::make_unique<CTcpListenThread>(m_devices, m_callbacks, m_limits);
    if (!listener->Start(m_port)) return false;
    m_listener = std::move(listener);
    return true;
}

void CTcpSlaveServer::SetLimits(const TcpServerLimits& limits) {
    std::lock_guard lock(m_control);
    m_limits = limits;
}

void CTcpSlaveServer::Stop() {
    std::lock_guard lock(m_control);
    if (!m_listener) return;
    m_listener->Stop();
    m_listener.reset();
}

}  // namespace slavekit
