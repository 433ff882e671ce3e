/*
 * Keeps a crowd of TCP connections to a loopback server open from several source addresses and
 * measures how long the server lets them live. One background thread owns the sockets: each pass
 * of Hold opens missing ones, sends what is due of the start text, polls, and lets Update handle
 * the events. A connection that ends is opened again on the next pass. Callers on other threads
 * only wait for the count of members in place or read the shortest life.
 */
#include "connection_crowd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velmora::www::test {
namespace {

constexpr int kPollMs = 20;

// Every member holds a descriptor, so the soft limit is lifted to the hard one; if that fails, the
// crowd goes on with the limit it has.
void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A non-blocking socket from the source address whose connect to 127.0.0.1
// has begun (or ended); -1 on failure.
int StartConnect(int port, const std::string& sourceAddress) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The source port stays 0, so the kernel picks one. EINPROGRESS is the usual answer of a
    // non-blocking connect, whose outcome Update reads later.
    if (inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string CrowdAddress(int index, int addresses) { return "127.0.0." + std::to_string(2 + index % addresses); }

CConnectionCrowd::CConnectionCrowd(int port, int connections, int addresses, std::string start,
                                   std::chrono::milliseconds bytePause)
    : m_port(port), m_start(std::move(start)), m_bytePause(bytePause) {
    RaiseOpenFileLimit();
    for (int i = 0; i < connections; ++i) m_members.push_back(Member{CrowdAddress(i, addresses), -1, false, false, 0, Clock::time_point()});
    // Started last, since Hold walks m_members from its first pass.
    m_holder = std::thread([this] { Hold(); });
}

CConnectionCrowd::~CConnectionCrowd() {
    m_stop = true;
    m_holder.join();
}

bool CConnectionCrowd::WaitInPlace(std::chrono::milliseconds limit) const {
    const auto until = Clock::now() + limit;
    // Counts members that have connected at least once; some may be closed again by now.
    while (m_inPlace < static_cast<int>(m_members.size())) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return true;
}

CConnectionCrowd::Clock::duration CConnectionCrowd::ShortestLife() const {
    std::lock_guard lock(m_lifeLock);
    return m_shortestLife;
}

void CConnectionCrowd::Hold() {
    std::vector<pollfd> waits(m_members.size());
    while (!m_stop) {
        const auto now = Clock::now();
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            Member& member = m_members[i];
            if (member.fd < 0) Open(member);
            if (member.connected) SendStart(member, now);
            // A socket turns writable when its connect ends, well or badly. A failed open leaves
            // -1 here, which poll skips.
            waits[i] = {member.fd, static_cast<short>(member.connected ? POLLIN : POLLOUT), 0};
        }
        if (poll(waits.data(), waits.size(), kPollMs) <= 0) continue;
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (waits[i].fd >= 0 && waits[i].revents != 0) Update(m_members[i], waits[i].revents);
        }
    }
    for (const Member& member : m_members) {
        if (member.fd >= 0) close(member.fd);
    }
}

void CConnectionCrowd::Open(Member& member) {
    member.fd = StartConnect(m_port, member.address);
    member.connected = false;
    member.sent = 0;
}

void CConnectionCrowd::SendStart(Member& member, Clock::time_point now) const {
    if (member.sent >= m_start.size()) return;
    std::size_t bytes = m_start.size() - member.sent;
    if (m_bytePause.count() > 0) {
        // With a pause of 100 ms the first byte goes at once and the fourth from 300 ms after the
        // connect, at most one byte a pass.
        if (now < member.since + m_bytePause * member.sent) return;
        bytes = 1;
    }
    const ssize_t n = send(member.fd, m_start.data() + member.sent, bytes, MSG_NOSIGNAL | MSG_DONTWAIT);
    // A failed send shows as the server's close at the next poll.
    if (n > 0) member.sent += static_cast<std::size_t>(n);
}

void CConnectionCrowd::Update(Member& member, short events) {
    if (!member.connected) {
        int error = 0;
        socklen_t size = sizeof error;
        // Writability alone does not tell success; SO_ERROR holds the result of the connect.
        if (getsockopt(member.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            close(member.fd);
            member.fd = -1;
            return;
        }
        member.connected = true;
        member.since = Clock::now();
        if (!member.everConnected) ++m_inPlace;
        member.everConnected = true;
        return;
    }
    if ((events & (POLLIN | POLLHUP | POLLERR)) == 0) return;
    char reply[512];
    const ssize_t n = recv(member.fd, reply, sizeof reply, MSG_DONTWAIT);
    // What the server says before it closes (a time-out reply) is read and dropped.
    if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) return;
    {
        std::lock_guard lock(m_lifeLock);
        m_shortestLife = std::min(m_shortestLife, Clock::now() - member.since);
    }
    ++m_closed;
    close(member.fd);
    // Makes Hold open the member anew, with the start text sent from its beginning.
    member.fd = -1;
}

}  // namespace velmora::www::test
