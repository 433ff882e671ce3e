/*
 * Accepts Modbus TCP connections and gives each a session with its own thread, closing an older
 * session when a limit is reached. CTcpSlaveServer keeps the limits and creates a CTcpListenThread
 * for each run, whose accept loop passes new sockets to AddSession. The sessions, the counts per
 * address and the eviction log share the sessions lock, and the counts must change together with
 * the session list. Host reports are made after that lock is released.
 */
#include "tcp_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <string>
#include <system_error>
#include <utility>

namespace slavekit {
namespace {

// Waited out when accept fails for want of descriptors or memory.
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};
// How often held-back eviction counts are looked at while there are any.
constexpr std::chrono::milliseconds kEvictionCheck{1000};

int OpenListener(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    // SO_REUSEADDR lets a restarted server bind while old connections still linger in TIME_WAIT.
    // The kernel cuts the backlog to its own maximum.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, INT_MAX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string LimitsText(const TcpServerLimits& limits) {
    return std::to_string(limits.maxConnections) + " served, " + std::to_string(limits.PerAddress()) +
           " per address";
}

}  // namespace

size_t TcpServerLimits::PerAddress() const {
    // 256 connections and no explicit share give 128. A maximum of 1 gives 1 / 2 = 0, raised to 1
    // so that an address can always hold one connection. The inner max keeps the upper bound from
    // falling below the lower, which clamp requires.
    const size_t share = maxPerAddress != 0 ? maxPerAddress : maxConnections / 2;
    return std::clamp<size_t>(share, 1, std::max<size_t>(maxConnections, 1));
}

CTcpListenThread::CTcpListenThread(CSlaveDeviceList& devices, const CHostCallbacks& callbacks,
                                   const TcpServerLimits& limits)
    : m_devices(devices), m_callbacks(callbacks), m_limits(limits), m_evictions(LimitsText(limits)) {}

CTcpListenThread::~CTcpListenThread() { Stop(); }

bool CTcpListenThread::Start(uint16_t port) {
    m_listenFd = OpenListener(port);
    if (m_listenFd < 0) return false;
    try {
        // Shutting the listener down ends a poll or accept in progress. The descriptor stays open
        // until the thread has ended, so its number cannot be reused under the loop.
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
    // The accept thread is the one that adds sessions, so once it has ended none can appear after
    // the list is cleared.
    m_thread.Stop();
    if (m_listenFd >= 0) {
        close(m_listenFd);
        m_listenFd = -1;
    }
    std::vector<std::string> untold;
    {
        std::lock_guard lock(m_sessionsLock);
        for (auto& session : m_sessions) session->Stop();
        m_sessions.clear();
        m_shares = CAddressShares();
        untold = m_evictions.Flush();
    }
    Report(untold);
}

size_t CTcpListenThread::HoldingAddresses() {
    std::lock_guard lock(m_sessionsLock);
    // Sessions that ended by themselves stay listed until someone erases them, and would be
    // counted here.
    EraseEndedLocked();
    return m_shares.AddressCount();
}

size_t CTcpListenThread::LoggedAddresses() {
    std::lock_guard lock(m_sessionsLock);
    return m_evictions.AddressCount();
}

void CTcpListenThread::AcceptLoop(velmora::CStopSignal& stop) {
    while (!stop.IsStopping()) {
        pollfd entry{m_listenFd, POLLIN, 0};
        bool counting = false;
        {
            std::lock_guard lock(m_sessionsLock);
            counting = !m_evictions.Empty();
        }
        // Without held-back counts there is nothing to do until a connection comes, so the wait
        // has no limit.
        const int ready = poll(&entry, 1, counting ? static_cast<int>(kEvictionCheck.count()) : -1);
        // Done before the result is looked at, so a steady flow of connections cannot hold the
        // counts back.
        if (counting) TellDueEvictions();
        if (ready == 0) continue;
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        const int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
        if (fd >= 0) {
            AddSession(fd, ntohl(peer.sin_addr.s_addr));
            continue;
        }
        // Stopping shuts the listener down, so a failed accept is expected then.
        if (stop.IsStopping()) break;
        switch (errno) {
        // These concern one connection attempt or a signal, and the listener is still usable.
        case EINTR: case ECONNABORTED: case EAGAIN: case EPROTO:
            continue;
        case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM:
            // The waiting connection stays queued and poll would return at once, so without this
            // pause the loop would spin.
            stop.WaitFor(kAcceptRetryDelay);
            continue;
        default:
            // Other errors end accepting, while sessions already running carry on until Stop.
            return;
        }
    }
}

void CTcpListenThread::TellDueEvictions() {
    const auto now = std::chrono::steady_clock::now();
    // The loop may come here for each connection; this keeps the log from being searched more than
    // once a second.
    if (now - m_lastEvictionCheck < kEvictionCheck) return;
    m_lastEvictionCheck = now;
    std::vector<std::string> due;
    {
        std::lock_guard lock(m_sessionsLock);
        due = m_evictions.Due();
    }
    Report(due);
}

void CTcpListenThread::AddSession(int fd, uint32_t address) {
    const int on = 1;
    // Sends small replies at once instead of holding them back to be merged with later data.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Heard from the moment it was accepted, before any other session is stopped.
    auto session = std::make_unique<CTcpSession>(fd, address, m_devices, m_callbacks, m_limits.timeouts);
    std::unique_ptr<CTcpSession> leaving;
    std::vector<std::string> lines;
    {
        std::lock_guard lock(m_sessionsLock);
        EraseEndedLocked();
        leaving = MakeRoomLocked(address);
        if (leaving) {
            // The leaving session is already out of the counts here. If it was the last one there
            // is no busiest address, and its own is used.
            lines = m_evictions.Closed(leaving->Address(), m_shares.Busiest().value_or(leaving->Address()));
        }
    }
    // Stopped outside the lock: its thread may be in the middle of a request.
    leaving.reset();
    Report(lines);
    if (!session->Start()) return;  // deleting it closes the socket
    // The room made above is still there, as the accept thread alone adds sessions. Counting only
    // after a successful start leaves nothing to undo when it fails.
    std::lock_guard lock(m_sessionsLock);
    m_shares.Add(address);
    m_sessions.push_back(std::move(session));
}

void CTcpListenThread::EraseEndedLocked() {
    std::erase_if(m_sessions, [this](const auto& session) {
        // A session clears its running mark as its last step, so destroying it under the lock
        // waits only for a thread that is about to return.
        if (session->IsRunning()) return false;
        m_shares.Remove(session->Address());
        return true;
    });
}

std::unique_ptr<CTcpSession> CTcpListenThread::MakeRoomLocked(uint32_t address) {
    // An address past its share gives way itself, so that a flood from one
    // address never closes the connections of another.
    if (m_shares.CountOf(address) >= m_limits.PerAddress()) return TakeQuietestLocked(address);
    // With the defaults, an address holding 128 gives up one of its own even if the total is 130.
    // Below its share, nothing is closed until the total reaches 256.
    if (m_sessions.size() < m_limits.maxConnections) return nullptr;
    const std::optional<uint32_t> busiest = m_shares.Busiest();
    return busiest ? TakeQuietestLocked(*busiest) : nullptr;
}

std::unique_ptr<CTcpSession> CTcpListenThread::TakeQuietestLocked(uint32_t address) {
    auto quietest = m_sessions.end();
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        const CTcpSession& candidate = **it;
        if (candidate.Address() != address) continue;
        if (quietest == m_sessions.end()) {
            quietest = it;
            continue;
        }
        const CTcpSession& held = **quietest;
        // One that has never sent a request goes first, then the one quiet longest.
        if (std::make_pair(candidate.HasRequested(), candidate.LastHeard()) <
            std::make_pair(held.HasRequested(), held.LastHeard())) {
            quietest = it;
        }
    }
    if (quietest == m_sessions.end()) return nullptr;
    // Moved out before the erase, so the session is not destroyed here, where the caller holds the
    // lock and the destructor would wait for its thread.
    std::unique_ptr<CTcpSession> taken = std::move(*quietest);
    m_sessions.erase(quietest);
    m_shares.Remove(address);
    return taken;
}

void CTcpListenThread::Report(const std::vector<std::string>& lines) const {
    for (const std::string& line : lines) m_callbacks.ReportError(line.c_str());
}

bool CTcpSlaveServer::Start(uint16_t port) {
    std::lock_guard lock(m_control);
    if (m_listener) return false;
    m_port = port;
    // The listener copies the limits, so the setters can change them without affecting the run in
    // progress.
    auto listener = std::make_unique<CTcpListenThread>(m_devices, m_callbacks, m_limits);
    if (!listener->Start(m_port)) return false;
    // Kept only once it listens, so a failed start leaves the server stopped and can be tried
    // again.
    m_listener = std::move(listener);
    return true;
}

void CTcpSlaveServer::SetLimits(const TcpServerLimits& limits) {
    std::lock_guard lock(m_control);
    m_limits = limits;
}

void CTcpSlaveServer::SetMaxConnections(size_t count) {
    std::lock_guard lock(m_control);
    m_limits.maxConnections = count;
}

void CTcpSlaveServer::SetMaxPerAddress(size_t count) {
    std::lock_guard lock(m_control);
    m_limits.maxPerAddress = count;
}

void CTcpSlaveServer::Stop() {
    // Held until the listener is gone, so a concurrent Start cannot try the port while it is still
    // bound.
    std::lock_guard lock(m_control);
    if (!m_listener) return;
    m_listener->Stop();
    m_listener.reset();
}

}  // namespace slavekit
