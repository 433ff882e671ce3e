/*
 * Serves HTTP on epoll: workers wait on sets of non-blocking sockets and drive each connection
 * from head to body, handler and reply, and through a linger before a close. A connection's socket
 * is armed for one event at a time, and its busy flag gives it to one thread, a worker or its
 * shard's watch, which works on it without the shard's mutex and hands it back through Release.
 * Advance and the steps below it return what to wait for next. m_addressLock guards the
 * connections counted by address; where both locks are needed together, it is taken before a
 * shard's mutex.
 */
#include "web/http_engine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <linux/sockios.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <limits>
#include <thread>
#include <unordered_map>

#include "common/ascii_case.h"
#include "web/chunked_body.h"
#include "web/web_request.h"

namespace velmora::www {
namespace {

// The two highest ids, out of reach of the connections' rising numbers.
constexpr std::uint64_t kListenId = ~std::uint64_t{0};
constexpr std::uint64_t kWakeId = kListenId - 1;
// Bounds how long one worker stays in the accept loop; the listening socket is then re-armed and
// reports again at once if more clients wait.
constexpr int kAcceptsPerEvent = 256;
// Workers are split into epoll sets of at least this many, one set a core at most.
constexpr int kLeastWorkersPerShard = 16;
constexpr std::size_t kReadPiece = 64 * 1024;
// After a request that held this much, answered or failed, the allocator hands
// its free pages back to the system: the workers' arenas would otherwise keep
// the peak of every large reply resident.
constexpr std::size_t kTrimAfterBytes = 1u << 20;
// How long a full process table holds the acceptor back.
constexpr std::chrono::milliseconds kNoFilesPause{10};

// Another address family gives an empty text and leaves the port as it was.
std::string AddressText(const sockaddr_storage& address, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

// The whole body's time: the request time-out, and a second more for each MiB
// announced, so that a large upload over a slow link still arrives while a
// client that trickles a few bytes is cut off.
std::chrono::milliseconds BodyTime(int requestTimeoutMs, std::size_t announced) {
    constexpr std::size_t kBytesPerSecond = 1 << 20;
    // Whole MiB count: 10.5 MiB announced add 10 seconds, and a chunked body, which announces
    // nothing, gets the plain time-out.
    return std::chrono::milliseconds(requestTimeoutMs) + std::chrono::seconds(announced / kBytesPerSecond);
}

// The bytes a socket still holds to send; -1 when it cannot tell.
int QueuedBytes(int fd) {
    // For TCP this includes bytes sent but not yet acknowledged, so the number falls as the peer's
    // side takes them in.
    int queued = 0;
    return ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

// A Content-Length value: digits only.
std::optional<std::size_t> LengthValue(std::string_view text) {
    std::size_t value = 0;
    // from_chars accepts no leading blank or sign for an unsigned type and reports overflow; the
    // comparison with the end catches "12x", where it stops after the 2.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The header line tells the client, and the flag tells the engine, that the connection ends after
// this reply.
HttpReplyOut ClosingReply(int status, std::string_view text) {
    CWebRequest reply("", "", "", {}, "");
    reply.SendKitReply(status, "text/plain", text, "Connection: close\r\n");
    HttpReplyOut out;
    out.bytes = reply.TakeReply();
    out.close = true;
    return out;
}

struct CHttpEngine::Connection {
    // A kept connection goes round from kHead to kWriting for each request. kBody is skipped when
    // there is none, a refusal jumps straight to kWriting, and kLinger leads to the close.
    enum class Phase { kHead, kBody, kRunning, kWriting, kLinger };

    std::uint64_t id = 0;
    int fd = -1;
    HttpPeer peer;
    Phase phase = Phase::kHead;
    Shard* shard = nullptr;
    bool busy = false;        // a worker or the watch holds it
    bool missed = false;      // an event came while it was held
    bool headStarted = true;  // a request has begun (always on a new connection)
    bool ended = false;       // the client has closed its side
    TimePoint lastActive;
    TimePoint deadline = TimePoint::max();
    TimePoint listed = TimePoint::max();  // the deadline as its shard's list holds it
    std::string in;
    RequestHead head;
    bool keepAlive = true;
    bool chunked = false;
    std::size_t bodyLeft = 0;
    CChunkedBody chunks;
    std::string body;
    std::unique_ptr<CByteShare> bodyShare;
    std::size_t heldBytes = 0;  // of the request's body and reply
    HttpReplyOut out;
    std::size_t sent = 0;
    int queued = -1;  // bytes in the socket's send queue at the last look

    // Connections that are not in the middle of a whole request, or idle
    // between two, may make room for others.
    bool CanMakeRoom() const {
        // Asked under the shard's mutex: with busy false no thread is working on the connection,
        // so the phase stands still.
        return !busy && (phase == Phase::kLinger || phase == Phase::kBody || (phase == Phase::kHead && headStarted));
    }
};

// One epoll set with its workers and the connections it serves. Workers of
// one set never wait on another's: an epoll set hands out its events one
// at a time, so a single set for all would serialise the server.
struct CHttpEngine::Shard {
    int epoll = -1;
    std::mutex mutex;
    // Used with the mutex; wakes the watch for an earlier deadline or for the stop.
    std::condition_variable deadlineChanged;
    // While the threads run, an entry is erased by its holder or when nobody holds it, so a
    // holder's pointer stays good without the mutex.
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
    // Ordered by time, so the first entry is the next to expire; the id keeps equal times apart.
    std::set<std::pair<TimePoint, std::uint64_t>> deadlines;
    std::size_t running = 0;  // requests its workers run now
    std::vector<std::thread> workers;
    std::thread watch;
};

CHttpEngine::CHttpEngine(IHttpHandler& handler, CByteBudget& bodyBudget, HttpEngineOptions options)
    : m_handler(handler), m_bodyBudget(bodyBudget), m_options(std::move(options)) {}

CHttpEngine::~CHttpEngine() { Stop(); }

// Takes over the listening socket, which is closed on failure too. The threads start last, when
// every set is ready.
bool CHttpEngine::Start(int listenSocket) {
    m_listen = listenSocket;
    // Accept loops until no client is waiting, and on a blocking socket that last call would hold
    // the worker.
    fcntl(m_listen, F_SETFL, fcntl(m_listen, F_GETFL) | O_NONBLOCK);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int workers = std::max(m_options.workers, 1);
    // 40 workers on 8 cores make 40 / 16 = 2 shards; 100 on 4 cores would make 6 and are held to
    // 4. The inner max covers hardware_concurrency returning 0, which would put the upper bound
    // below the lower.
    const int shards = std::clamp(workers / kLeastWorkersPerShard, 1,
                                  std::max(static_cast<int>(std::thread::hardware_concurrency()), 1));
    bool ready = m_wake >= 0;
    for (int i = 0; i < shards && ready; ++i) {
        auto shard = std::make_unique<Shard>();
        shard->epoll = epoll_create1(EPOLL_CLOEXEC);
        // Added to each set without one-shot and not read by the workers, so the single write in
        // Stop keeps it readable until each of them has seen it.
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.u64 = kWakeId;
        ready = shard->epoll >= 0 && epoll_ctl(shard->epoll, EPOLL_CTL_ADD, m_wake, &wake) == 0;
        m_shards.push_back(std::move(shard));
    }
    epoll_event listen{};
    // The first shard's set alone holds the listening socket, and one-shot lets one worker at a
    // time run Accept.
    listen.events = EPOLLIN | EPOLLONESHOT;
    listen.data.u64 = kListenId;
    // No thread runs yet, so the descriptors can simply be closed. Empty shards make a later Stop
    // return at once.
    if (!ready || epoll_ctl(m_shards.front()->epoll, EPOLL_CTL_ADD, m_listen, &listen) != 0) {
        for (const auto& shard : m_shards) {
            if (shard->epoll >= 0) ::close(shard->epoll);
        }
        m_shards.clear();
        for (int* fd : {&m_wake, &m_listen}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
        return false;
    }
    for (int i = 0; i < workers; ++i) {
        Shard& shard = *m_shards[static_cast<std::size_t>(i % shards)];
        shard.workers.emplace_back([this, &shard] { Work(shard); });
    }
    for (const auto& shard : m_shards) shard->watch = std::thread([this, &shard = *shard] { Watch(shard); });
    return true;
}

void CHttpEngine::Stop() {
    // Empty shards mean that nothing was started; the exchange lets one caller alone do the work.
    if (m_shards.empty() || m_stopping.exchange(true)) return;
    for (const auto& shard : m_shards) {
        { std::lock_guard lock(shard->mutex); }
        // Taking the mutex just before closes the gap between the watch's look at m_stopping and
        // its wait, in which this notification would be lost.
        shard->deadlineChanged.notify_all();
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t woken = write(m_wake, &one, sizeof one);
    // A worker inside the handler finishes that call first, so Stop lasts at least as long as the
    // handlers now running.
    for (const auto& shard : m_shards) {
        for (std::thread& worker : shard->workers) worker.join();
        shard->watch.join();
    }
    // Nothing runs now: the replies still going out are given up.
    std::vector<std::function<void(bool)>> afters;
    for (const auto& shard : m_shards) {
        for (auto& [id, connection] : shard->connections) {
            if (connection->out.after) afters.push_back(std::move(connection->out.after));
            ::close(connection->fd);
        }
        shard->connections.clear();
        ::close(shard->epoll);
    }
    {
        std::lock_guard lock(m_addressLock);
        m_byAddress.clear();
        m_open = 0;
    }
    // Called with no lock held and the connections gone; false says that the reply did not go out
    // whole.
    for (const auto& after : afters) after(false);
    for (int* fd : {&m_wake, &m_listen}) {
        ::close(*fd);
        *fd = -1;
    }
}

std::size_t CHttpEngine::Addresses() const {
    std::lock_guard lock(m_addressLock);
    return m_byAddress.size();
}

CHttpEngine::Shard& CHttpEngine::ShardOf(std::uint64_t id) const { return *m_shards[id % m_shards.size()]; }

void CHttpEngine::Work(Shard& shard) {
    epoll_event event{};
    for (;;) {
        // One event a call: further ones stay in the set for idle workers instead of waiting
        // behind the request this worker may run.
        const int count = epoll_wait(shard.epoll, &event, 1, -1);
        if (count < 0 && errno != EINTR) return;
        if (count <= 0) continue;
        if (event.data.u64 == kWakeId) return;
        if (event.data.u64 == kListenId) {
            Accept();
            continue;
        }
        Connection* connection = Take(shard, event.data.u64);
        if (!connection) continue;
        Next next = Advance(*connection, event.events);
        // The watch passes over held connections, so a deadline that ran out during the work has
        // to be noticed here.
        if (next != Next::kClose && connection->deadline <= Clock::now()) next = Expire(*connection);
        Release(*connection, next);
    }
}

// Ends what passes its deadline. A connection a worker holds is left to it:
// the worker looks at the deadline when it hands the connection back.
void CHttpEngine::Watch(Shard& shard) {
    std::unique_lock lock(shard.mutex);
    while (!m_stopping) {
        const TimePoint now = Clock::now();
        std::vector<Connection*> expired;
        while (!shard.deadlines.empty() && shard.deadlines.begin()->first <= now) {
            const std::uint64_t id = shard.deadlines.begin()->second;
            shard.deadlines.erase(shard.deadlines.begin());
            const auto found = shard.connections.find(id);
            if (found == shard.connections.end()) continue;
            Connection& connection = *found->second;
            // Records that the entry is gone. Otherwise SetDeadline would take an equal deadline
            // for one already listed and leave it out.
            connection.listed = TimePoint::max();
            if (connection.busy) continue;
            // Held as a worker would hold it, so the pointer stays good once the mutex is let go.
            connection.busy = true;
            expired.push_back(&connection);
        }
        if (!expired.empty()) {
            // Release locks this mutex itself, and Expire may call the handler, so neither can run
            // under it.
            lock.unlock();
            for (Connection* connection : expired) Release(*connection, Expire(*connection));
            lock.lock();
            // Deadlines and the stop may have changed while the mutex was free, so both are looked
            // at again before a wait.
            continue;
        }
        if (shard.deadlines.empty()) {
            shard.deadlineChanged.wait(lock);
        } else {
            // A copy, because wait_until takes the time by reference and the entry may be erased
            // while it waits.
            const TimePoint next = shard.deadlines.begin()->first;
            shard.deadlineChanged.wait_until(lock, next);
        }
    }
}

void CHttpEngine::Accept() {
    for (int i = 0; i < kAcceptsPerEvent; ++i) {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        const int fd = accept4(m_listen, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // A client that gave up before it was accepted says nothing about those queued behind
            // it.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: an idle connection makes room for the next try.
                {
                    std::lock_guard lock(m_addressLock);
                    MakeRoom({});
                }
                m_handler.Failed("", "Web server: no more connections can be opened");
                // The waiting client keeps the listening socket readable, so without a pause the
                // re-arming below would bring a worker straight back here.
                std::this_thread::sleep_for(kNoFilesPause);
            }
            break;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->peer.address = AddressText(address, connection->peer.port);
        sockaddr_storage local{};
        size = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
            AddressText(local, connection->peer.localPort);
        }
        const int one = 1;
        // Lets the short last piece of a reply go out without waiting for earlier ones to be
        // acknowledged.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        {
            std::lock_guard lock(m_addressLock);
            if (m_stopping || !Admit(connection->peer.address)) {
                ::close(fd);
                continue;
            }
            connection->id = NextId();
            // Entered before the shard knows the id; MakeRoom passes over ids it does not find in
            // their shard.
            m_byAddress[connection->peer.address].insert(connection->id);
            ++m_open;
        }
        Shard& shard = ShardOf(connection->id);
        connection->shard = &shard;
        connection->lastActive = Clock::now();
        // Also ends a connection that sends nothing: headStarted is true from the start, so its
        // first bytes do not move this deadline.
        connection->deadline = connection->lastActive + std::chrono::milliseconds(m_options.requestTimeoutMs);
        epoll_event event{};
        event.events = EPOLLIN | EPOLLONESHOT;
        event.data.u64 = connection->id;
        // Held until the socket is in the set: otherwise the watch could expire and free the
        // connection while `added` still refers to it.
        std::unique_lock lock(shard.mutex);
        Connection& added = *connection;
        shard.connections.emplace(added.id, std::move(connection));
        SetDeadline(shard, added, added.deadline);
        if (epoll_ctl(shard.epoll, EPOLL_CTL_ADD, fd, &event) == 0) continue;
        std::unique_ptr<Connection> failed = Remove(shard, added);
        // The shard's mutex is given up before m_addressLock is taken; holding both in this order
        // could deadlock with MakeRoom, which takes them the other way round.
        lock.unlock();
        std::lock_guard addresses(m_addressLock);
        Forget(*failed);
    }
    // Reached on every way out of the loop. One-shot has disarmed the listening socket, so without
    // this no further connection would be accepted.
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = kListenId;
    epoll_ctl(m_shards.front()->epoll, EPOLL_CTL_MOD, m_listen, &event);
}

// A new connection goes to the set whose workers run the fewest requests:
// one held up by slow requests takes no more.
std::uint64_t CHttpEngine::NextId() {
    std::size_t best = 0;
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < m_shards.size(); ++i) {
        // Begins behind the last choice, so that shards with equal counts take turns.
        const std::size_t at = (m_nextShard + i) % m_shards.size();
        std::lock_guard lock(m_shards[at]->mutex);
        if (m_shards[at]->running < fewest) {
            fewest = m_shards[at]->running;
            best = at;
        }
    }
    m_nextShard = best + 1;
    // A multiple of the shard count plus the index lets ShardOf find the shard by the remainder:
    // with 4 shards, a count of 3 and index 2 give 14, and 14 % 4 is 2.
    const std::uint64_t base = ++m_nextId * m_shards.size();
    return base + best;
}

// The caller holds m_addressLock. An address at its limit has to give up one of its own
// connections, not another's; the total limit may close one of whatever address.
bool CHttpEngine::Admit(const std::string& address) {
    const auto held = m_byAddress.find(address);
    if (held != m_byAddress.end() && held->second.size() >= m_options.connectionsPerAddress && !MakeRoom(address)) {
        return false;
    }
    return m_open < m_options.connections || MakeRoom({});
}

// Closes the longest idle connection that may make room, of the address or of
// any when the address is empty; false when there is none.
bool CHttpEngine::MakeRoom(const std::string& address) {
    // Stands for none found: NextId counts up before it multiplies, so no connection has the id 0.
    std::uint64_t oldest = 0;
    TimePoint oldestActive = TimePoint::max();
    const auto consider = [&](std::uint64_t id) {
        Shard& shard = ShardOf(id);
        // Each shard is locked for one look at a time, so the choice can be out of date by the end
        // of the search.
        std::lock_guard lock(shard.mutex);
        const auto found = shard.connections.find(id);
        if (found == shard.connections.end() || !found->second->CanMakeRoom()) return;
        if (found->second->lastActive < oldestActive) {
            oldestActive = found->second->lastActive;
            oldest = id;
        }
    };
    if (address.empty()) {
        for (const auto& [held, ids] : m_byAddress) {
            for (const std::uint64_t id : ids) consider(id);
        }
    } else if (const auto held = m_byAddress.find(address); held != m_byAddress.end()) {
        for (const std::uint64_t id : held->second) consider(id);
    }
    if (oldest == 0) return false;
    Shard& shard = ShardOf(oldest);
    std::unique_ptr<Connection> closed;
    {
        std::lock_guard lock(shard.mutex);
        const auto found = shard.connections.find(oldest);
        // Looked at again, since a worker may have taken the connection after the search. No
        // second candidate is tried then.
        if (found == shard.connections.end() || !found->second->CanMakeRoom()) return false;
        closed = Remove(shard, *found->second);
    }
    Forget(*closed);
    return true;
}

// Null leaves the caller nothing to do: the connection is gone, or its holder has been told of the
// event.
CHttpEngine::Connection* CHttpEngine::Take(Shard& shard, std::uint64_t id) {
    std::lock_guard lock(shard.mutex);
    const auto found = shard.connections.find(id);
    if (found == shard.connections.end()) return nullptr;
    Connection& connection = *found->second;
    if (connection.busy) {
        // Re-armed by its holder, who takes this event on as it lets go.
        connection.missed = true;
        return nullptr;
    }
    connection.busy = true;
    return &connection;
}

// The socket is re-armed while the connection is still held, so that nothing
// closes it meanwhile; an event that comes before the hold ends is taken on here.
void CHttpEngine::Release(Connection& connection, Next next) {
    Shard& shard = *connection.shard;
    for (;;) {
        if (next != Next::kClose) {
            epoll_event event{};
            event.events = (next == Next::kRead ? EPOLLIN : EPOLLOUT) | EPOLLONESHOT;
            event.data.u64 = connection.id;
            if (epoll_ctl(shard.epoll, EPOLL_CTL_MOD, connection.fd, &event) != 0) next = Next::kClose;
        }
        std::unique_ptr<Connection> closed;
        {
            std::lock_guard lock(shard.mutex);
            // The look at the flag and the end of the hold share one locked section, so an event
            // is either seen here or finds the connection free in Take. Between the two it would
            // be lost, as one-shot has used it up.
            if (next != Next::kClose && connection.missed) {
                connection.missed = false;
            } else {
                // Once the mutex is released another thread may take the connection and free it,
                // so this path must not touch it afterwards.
                connection.busy = false;
                if (next != Next::kClose) {
                    SetDeadline(shard, connection, connection.deadline);
                    return;
                }
                closed = Remove(shard, connection);
            }
        }
        if (closed) {
            std::lock_guard lock(m_addressLock);
            Forget(*closed);
            return;
        }
        // The kind of the missed event was not kept; with 0 the socket is simply tried, and recv
        // or send tells what is possible.
        next = Advance(connection, 0);
        if (next != Next::kClose && connection.deadline <= Clock::now()) next = Expire(connection);
    }
}

// Needs the shard's mutex. TimePoint::max() means no deadline, so passing it just takes the entry
// out.
void CHttpEngine::SetDeadline(Shard& shard, Connection& connection, TimePoint deadline) {
    if (connection.listed == deadline) return;
    if (connection.listed != TimePoint::max()) shard.deadlines.erase({connection.listed, connection.id});
    connection.listed = deadline;
    if (deadline == TimePoint::max()) return;
    const auto [at, added] = shard.deadlines.insert({deadline, connection.id});
    // A new first entry shortens the watch's sleep; one further back is found when the watch wakes
    // for those before it.
    if (at == shard.deadlines.begin()) shard.deadlineChanged.notify_all();
}

// Needs m_addressLock. The count falls only when the id was still listed, and an address goes with
// its last id, which keeps Addresses() to those with connections.
void CHttpEngine::Forget(const Connection& connection) {
    const auto held = m_byAddress.find(connection.peer.address);
    if (held == m_byAddress.end()) return;
    if (held->second.erase(connection.id) > 0) --m_open;
    if (held->second.empty()) m_byAddress.erase(held);
}

// Needs the shard's mutex, and a connection that is free or held by the caller. It is handed back
// rather than destroyed, so that Forget can still read its address and its buffers are freed
// outside this mutex.
std::unique_ptr<CHttpEngine::Connection> CHttpEngine::Remove(Shard& shard, Connection& connection) {
    SetDeadline(shard, connection, TimePoint::max());
    ::close(connection.fd);
    const auto found = shard.connections.find(connection.id);
    std::unique_ptr<Connection> removed = std::move(found->second);
    shard.connections.erase(found);
    return removed;
}

CHttpEngine::Next CHttpEngine::Advance(Connection& connection, std::uint32_t events) {
    // The other phases wait for input, and recv itself reports a closed or failed connection.
    if (connection.phase != Connection::Phase::kWriting) return ReadInput(connection);
    if (events & EPOLLERR) return Cut(connection);
    // A finished reply leaves the phase at kHead. Requests already read into `in` raise no further
    // event on the socket, so they have to be taken up now instead of waited for.
    const Next next = Write(connection);
    // Requests sent behind the one just answered.
    if (next == Next::kRead && connection.phase == Connection::Phase::kHead) return TakeInput(connection);
    return next;
}

CHttpEngine::Next CHttpEngine::ReadInput(Connection& connection) {
    char buffer[kReadPiece];
    for (;;) {
        const ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Next::kRead : Next::kClose;
        if (got == 0) {
            // Kept for Sent, which need not linger for a client that has already closed its side.
            connection.ended = true;
            // A body cut short by a client that half-closed still gets its answer.
            if (connection.phase == Connection::Phase::kBody && !connection.chunked) {
                return Refuse(connection, 400, "Incomplete request body");
            }
            return Next::kClose;
        }
        connection.lastActive = Clock::now();
        // Late input is read and dropped: closing a socket with unread bytes resets the
        // connection, which can cost the client the end of the reply. It does not move the
        // deadline.
        if (connection.phase == Connection::Phase::kLinger) continue;
        connection.in.append(buffer, static_cast<std::size_t>(got));
        const Next next = TakeInput(connection);
        // While a reply waits to go out nothing more is read, so a client that sends without
        // reading is held back by its own socket.
        if (next != Next::kRead) return next;
    }
}

// Takes what has arrived: a head, a body, and runs each whole request.
CHttpEngine::Next CHttpEngine::TakeInput(Connection& connection) {
    using Phase = Connection::Phase;
    // Goes round because one read can bring a head, its body and the next request together.
    for (;;) {
        Next next = Next::kRead;
        switch (connection.phase) {
        case Phase::kHead: {
            if (connection.in.empty()) return Next::kRead;
            // The first byte of a later request replaces the keep-alive deadline with the request
            // time-out. Further bytes do not extend it, so a head that trickles in is cut off.
            if (!connection.headStarted) {
                connection.headStarted = true;
                connection.deadline = Clock::now() + std::chrono::milliseconds(m_options.requestTimeoutMs);
            }
            std::size_t used = 0;
            const HeadParse parsed = ParseRequestHead(connection.in, connection.head, used);
            if (parsed == HeadParse::kIncomplete) return Next::kRead;
            if (parsed == HeadParse::kBad) return Refuse(connection, 400, "Bad request");
            if (parsed == HeadParse::kTooLarge) return Refuse(connection, 413, "Request header too large");
            connection.in.erase(0, used);
            next = StartBody(connection);
            break;
        }
        case Phase::kBody:
            if (connection.in.empty()) return Next::kRead;
            next = TakeBody(connection);
            // Still in the body means that the input is used up, so this kRead is a real wait.
            if (connection.phase == Phase::kBody) return next;
            break;
        case Phase::kRunning: next = Run(connection); break;
        case Phase::kLinger: connection.in.clear(); return Next::kRead;
        case Phase::kWriting: return Next::kWrite;
        }
        // kRead in another phase means going on with what is already here, as when StartBody or
        // TakeBody has just set kRunning.
        if (next != Next::kRead || connection.phase == Phase::kLinger) return next;
    }
}

CHttpEngine::Next CHttpEngine::StartBody(Connection& connection) {
    const RequestHead& head = connection.head;
    connection.headStarted = false;
    connection.keepAlive = head.KeepsAlive();
    connection.heldBytes = 0;
    const int lengths = head.Count("Content-Length");
    const std::optional<std::string> encoding = head.Header("Transfer-Encoding");
    // Two lengths, or one beside an encoding: peers along the way may read the
    // body's end differently.
    if (lengths > 1 || (lengths == 1 && encoding)) return Refuse(connection, 400, "Ambiguous request body length");
    connection.chunked = encoding && EqualsIgnoreCase(*encoding, "chunked");
    if (encoding && !connection.chunked) return Refuse(connection, 400, "Unsupported transfer encoding");
    std::size_t announced = 0;
    if (lengths == 1) {
        const std::optional<std::size_t> length = LengthValue(*head.Header("Content-Length"));
        if (!length) return Refuse(connection, 400, "Bad request body length");
        announced = *length;
    }
    // The handler can answer from the head alone, before body bytes are charged. The connection
    // must then close, because a body still on its way would be read as the next request.
    if (std::optional<HttpReplyOut> early = m_handler.CheckHead(head, connection.peer)) {
        early->close = true;
        return Reply(connection, std::move(*early));
    }
    // A chunked body passes here with 0 announced; TakeBody checks its size as it grows.
    if (announced > m_options.maxBodyBytes) return Refuse(connection, 413, "Request body too large");
    connection.body.clear();
    connection.bodyShare = std::make_unique<CByteShare>(m_bodyBudget, connection.peer.address);
    if (!connection.chunked && announced == 0) {
        connection.phase = Connection::Phase::kRunning;
        return Next::kRead;
    }
    connection.bodyLeft = announced;
    connection.chunks = CChunkedBody();
    connection.phase = Connection::Phase::kBody;
    // Set once for the whole body; arriving bytes do not extend it.
    connection.deadline = Clock::now() + BodyTime(m_options.requestTimeoutMs, announced);
    const std::optional<std::string> expect = head.Header("Expect");
    // A client whose body bytes are already here did not wait for the go-ahead and needs none.
    if (expect && EqualsIgnoreCase(*expect, "100-continue") && connection.in.empty()) {
        constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        send(connection.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
    }
    return Next::kRead;
}

// Bodies are charged to the budget as their bytes arrive.
CHttpEngine::Next CHttpEngine::TakeBody(Connection& connection) {
    std::size_t piece = 0;
    bool whole = false;
    if (connection.chunked) {
        const std::size_t before = connection.body.size();
        const CChunkedBody::State state = connection.chunks.Feed(connection.in, connection.body, piece);
        // Takes out what Feed used; bytes behind the last chunk belong to the next request.
        connection.in.erase(0, piece);
        if (state == CChunkedBody::State::kBad) return Refuse(connection, 400, "Bad chunked request body");
        if (connection.body.size() > m_options.maxBodyBytes) return Refuse(connection, 413, "Request body too large");
        // Decoded bytes are charged, not the framing: "5\r\nhello\r\n" is 10 bytes on the wire and
        // costs 5.
        if (!connection.bodyShare->Grow(connection.body.size() - before)) {
            return Refuse(connection, 503, "Too many request bodies in flight");
        }
        whole = state == CChunkedBody::State::kDone;
    } else {
        // Stops at the announced length: with 10 bytes left and 25 arrived, 10 are taken and 15
        // stay for the next request.
        piece = std::min(connection.bodyLeft, connection.in.size());
        if (!connection.bodyShare->Grow(piece)) return Refuse(connection, 503, "Too many request bodies in flight");
        connection.body.append(connection.in, 0, piece);
        connection.in.erase(0, piece);
        connection.bodyLeft -= piece;
        whole = connection.bodyLeft == 0;
    }
    if (whole) connection.phase = Connection::Phase::kRunning;
    return Next::kRead;
}

CHttpEngine::Next CHttpEngine::Run(Connection& connection) {
    // The handler's time is not limited here. An older deadline still listed finds the connection
    // busy, and the watch passes over it.
    connection.deadline = TimePoint::max();
    // Noted before the body is moved away; Reply adds its own size.
    connection.heldBytes = connection.body.size();
    Shard& shard = *connection.shard;
    {
        // NextId reads this count to steer new connections to less loaded shards. The handler
        // itself runs with the mutex released.
        std::lock_guard lock(shard.mutex);
        ++shard.running;
    }
    HttpReplyOut reply = m_handler.Serve(connection.head, std::move(connection.body), connection.peer);
    {
        std::lock_guard lock(shard.mutex);
        --shard.running;
    }
    connection.body = std::string();
    connection.bodyShare.reset();
    return Reply(connection, std::move(reply));
}

CHttpEngine::Next CHttpEngine::Reply(Connection& connection, HttpReplyOut reply) {
    if (!connection.keepAlive) reply.close = true;
    // A refusal can come here with a body half read, so its memory and its part of the budget are
    // given up before the reply goes out.
    connection.body = std::string();
    connection.bodyShare.reset();
    connection.heldBytes += reply.bytes.size();
    connection.out = std::move(reply);
    connection.sent = 0;
    connection.phase = Connection::Phase::kWriting;
    // Write and Expire move this on as long as bytes are still going out.
    connection.deadline = Clock::now() + 2 * std::chrono::milliseconds(m_options.requestTimeoutMs);
    // Tried at once, so a reply that fits the socket's buffer needs no wait for EPOLLOUT.
    return Write(connection);
}

CHttpEngine::Next CHttpEngine::Refuse(Connection& connection, int status, const char* text) {
    return Reply(connection, ClosingReply(status, text));
}

// Sends what the socket takes; a reply that stands still past its deadline is cut.
CHttpEngine::Next CHttpEngine::Write(Connection& connection) {
    const std::string& bytes = connection.out.bytes;
    bool moved = false;
    while (connection.sent < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished client into an error that ends in Cut, instead of a
        // SIGPIPE that by default ends the process.
        const ssize_t sent =
            send(connection.fd, bytes.data() + connection.sent, bytes.size() - connection.sent, MSG_NOSIGNAL);
        if (sent > 0) {
            connection.sent += static_cast<std::size_t>(sent);
            moved = true;
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A wake-up that sent nothing leaves the deadline where it was.
            if (moved) connection.deadline = Clock::now() + 2 * std::chrono::milliseconds(m_options.requestTimeoutMs);
            // The mark that Expire compares with.
            connection.queued = QueuedBytes(connection.fd);
            return Next::kWrite;
        }
        return Cut(connection);
    }
    return Sent(connection);
}

CHttpEngine::Next CHttpEngine::Sent(Connection& connection) {
    // Moved out first, because it runs after the reply has been freed.
    const std::function<void(bool)> after = std::move(connection.out.after);
    const bool close = connection.out.close;
    connection.out = HttpReplyOut();  // gives back the reply's budget
    // True means that the kernel has taken the whole reply, not that the client has read it.
    if (after) after(true);
    // Body and reply count together: 600 KiB received and 500 KiB sent pass the 1 MiB mark.
    if (connection.heldBytes >= kTrimAfterBytes) malloc_trim(0);
    connection.heldBytes = 0;
    if (close) {
        // The client reads the reply to its end before the connection goes.
        shutdown(connection.fd, SHUT_WR);
        // Requests sent behind a closing reply are not answered.
        connection.in.clear();
        connection.phase = Connection::Phase::kLinger;
        connection.deadline = Clock::now() + std::chrono::milliseconds(m_options.requestTimeoutMs);
        return connection.ended ? Next::kClose : Next::kRead;
    }
    connection.phase = Connection::Phase::kHead;
    connection.headStarted = false;
    connection.lastActive = Clock::now();
    connection.deadline = connection.lastActive + std::chrono::milliseconds(m_options.keepAliveTimeoutMs);
    return Next::kRead;
}

CHttpEngine::Next CHttpEngine::Expire(Connection& connection) {
    switch (connection.phase) {
    // The reply tells the client why, and the linger that follows gives it time to read that.
    case Connection::Phase::kBody: return Refuse(connection, 408, "Request body too slow");
    case Connection::Phase::kWriting: {
        // The socket takes more only once much of what it holds has gone:
        // bytes the client read since the last look count as moving too.
        const int queued = QueuedBytes(connection.fd);
        // With 80000 bytes queued at the last look, 50000 now earn more time, while 80000 again is
        // a standstill. The mark moves down each time, so the next extension needs a further fall;
        // a count of -1 earns none.
        if (queued >= 0 && queued < connection.queued) {
            connection.queued = queued;
            connection.deadline = Clock::now() + 2 * std::chrono::milliseconds(m_options.requestTimeoutMs);
            return Next::kWrite;
        }
        return Cut(connection);
    }
    // An unfinished head, an idle connection and a linger end without a reply.
    default: return Next::kClose;
    }
}

// Gives up the reply going out.
CHttpEngine::Next CHttpEngine::Cut(Connection& connection) {
    HttpReplyOut out = std::move(connection.out);
    connection.out = HttpReplyOut();
    // A reply that carries no description is dropped without a report.
    if (!out.what.empty()) {
        m_handler.Failed(connection.peer.address, "Web server: the reply to " + out.what + " was cut after " +
                                                      std::to_string(connection.sent) + " of " +
                                                      std::to_string(out.bytes.size()) + " bytes");
    }
    // Runs once for a reply: with true from Sent, or with false from here or from Stop, each of
    // which moves it out first.
    if (out.after) out.after(false);
    return Next::kClose;
}

}  // namespace velmora::www
