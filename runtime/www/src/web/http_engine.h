#pragma once
// An event-driven HTTP/1.x server. Connections wait in epoll sets and cost a
// socket, not a thread, until their request has arrived; the workers of a set
// all wait on it, and the one that finds a whole request runs it and writes
// its reply. A new connection joins the set whose workers run the fewest
// requests. Each client address holds at most its share of connections, and
// the server its total: past either, the longest idle connection that has not
// sent a whole request makes room, or the new one is closed before any byte
// of it is read. A request's head must arrive within the request time-out,
// its body by a deadline that grows with its size (408 after), a kept-alive
// connection may idle for the keep-alive time-out, and a reply may stand
// still for twice the request time-out before it is cut.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "web/byte_budget.h"
#include "web/request_head.h"

namespace velmora::www {

struct HttpPeer {
    std::string address;  // "127.0.0.1", "::1"
    int port = 0;
    int localPort = 0;
};

// A reply's bytes as they go out, with what they hold until sent.
struct HttpReplyOut {
    std::string bytes;
    bool close = false;  // the connection ends after it
    // Runs once the reply was sent in full (true) or could not be (false).
    std::function<void(bool sent)> after;
    // Budget the reply's bytes hold until they are sent.
    std::unique_ptr<CByteShare> held;
    // What the reply answers, for the log line of a cut reply.
    std::string what;
};

// A short text reply of the server's own, after which the connection ends.
HttpReplyOut ClosingReply(int status, std::string_view text);

class IHttpHandler {
public:
    virtual ~IHttpHandler() = default;
    // Before any byte of the body is read; a reply ends the request there.
    virtual std::optional<HttpReplyOut> CheckHead(const RequestHead& head, const HttpPeer& peer) = 0;
    // A whole request, on a worker.
    virtual HttpReplyOut Serve(const RequestHead& head, std::string body, const HttpPeer& peer) = 0;
    // A failure of a request of the address seen by the engine.
    virtual void Failed(const std::string& address, const std::string& text) = 0;
};

struct HttpEngineOptions {
    int workers = 16;
    std::size_t connectionsPerAddress = 32;
    std::size_t connections = 4096;
    int requestTimeoutMs = 2000;
    int keepAliveTimeoutMs = 2000;
    std::size_t maxBodyBytes = 16u << 20;
};

class CHttpEngine {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // Bodies are charged to the budget as their bytes arrive.
    CHttpEngine(IHttpHandler& handler, CByteBudget& bodyBudget, HttpEngineOptions options);
    ~CHttpEngine();
    CHttpEngine(const CHttpEngine&) = delete;
    CHttpEngine& operator=(const CHttpEngine&) = delete;

    // Serves the listening socket, which it then owns; false when the engine
    // cannot be set up.
    bool Start(int listenSocket);
    // Joins the workers (running requests end first) and closes every connection.
    void Stop();
    // How many client addresses hold connections now.
    std::size_t Addresses() const;

private:
    struct Connection;
    struct Shard;
    enum class Next { kRead, kWrite, kClose };

    void Work(Shard& shard);
    void Watch(Shard& shard);
    void Accept();
    // Under the address lock.
    bool Admit(const std::string& address);
    bool MakeRoom(const std::string& address);
    std::uint64_t NextId();
    void Forget(const Connection& connection);
    Shard& ShardOf(std::uint64_t id) const;
    Connection* Take(Shard& shard, std::uint64_t id);
    // Moves the connection on from what the event brought; says what it waits for.
    Next Advance(Connection& connection, std::uint32_t events);
    Next ReadInput(Connection& connection);
    Next TakeInput(Connection& connection);
    Next StartBody(Connection& connection);
    Next TakeBody(Connection& connection);
    Next Run(Connection& connection);
    Next Reply(Connection& connection, HttpReplyOut reply);
    Next Refuse(Connection& connection, int status, const char* text);
    Next Write(Connection& connection);
    Next Sent(Connection& connection);
    Next Expire(Connection& connection);
    Next Cut(Connection& connection);
    // Hands the connection back, waiting for the next event, or closes it.
    void Release(Connection& connection, Next next);
    // Under the shard's lock.
    void SetDeadline(Shard& shard, Connection& connection, TimePoint deadline);
    std::unique_ptr<Connection> Remove(Shard& shard, Connection& connection);

    IHttpHandler& m_handler;
    CByteBudget& m_bodyBudget;
    const HttpEngineOptions m_options;
    int m_listen = -1;
    int m_wake = -1;
    std::atomic<bool> m_stopping{false};
    std::vector<std::unique_ptr<Shard>> m_shards;

    mutable std::mutex m_addressLock;
    std::uint64_t m_nextId = 0;
    std::size_t m_nextShard = 0;
    std::size_t m_open = 0;  // connections counted
    std::map<std::string, std::set<std::uint64_t>> m_byAddress;
};

}  // namespace velmora::www
