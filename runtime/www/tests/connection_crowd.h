#pragma once
// A crowd of connections to a loopback port from many source addresses, held
// by a thread of its own as an attacker holds them: each connection sends the
// same start of a request (nothing when empty), at once or a byte at a time,
// and then waits; one the server closes is opened again from its address.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::www::test {

// The address of the crowd's connection `index`: "127.0.0.<2 + index % addresses>".
std::string CrowdAddress(int index, int addresses);

class CConnectionCrowd {
public:
    using Clock = std::chrono::steady_clock;

    // Raises this process's open-file limit to its hard limit first.
    CConnectionCrowd(int port, int connections, int addresses, std::string start,
                     std::chrono::milliseconds bytePause = std::chrono::milliseconds(0));
    // Closes every connection.
    ~CConnectionCrowd();
    CConnectionCrowd(const CConnectionCrowd&) = delete;
    CConnectionCrowd& operator=(const CConnectionCrowd&) = delete;

    // True once every connection has been connected at least once.
    bool WaitInPlace(std::chrono::milliseconds limit) const;
    // How many times the server closed a connection of the crowd.
    int Closed() const { return m_closed; }
    // The shortest time a connection was open before the server closed it;
    // Clock::duration::max() while none was closed.
    Clock::duration ShortestLife() const;

private:
    struct Member {
        std::string address;
        int fd = -1;
        bool connected = false;
        bool everConnected = false;
        std::size_t sent = 0;  // bytes of the start
        Clock::time_point since;
    };

    void Hold();
    void Open(Member& member);
    void SendStart(Member& member, Clock::time_point now) const;
    // After poll: completes a connect, or notices the server's close.
    void Update(Member& member, short events);

    const int m_port;
    const std::string m_start;
    const std::chrono::milliseconds m_bytePause;
    std::vector<Member> m_members;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_inPlace{0};
    std::atomic<int> m_closed{0};
    mutable std::mutex m_lifeLock;
    Clock::duration m_shortestLife = Clock::duration::max();
    std::thread m_holder;
};

}  // namespace velmora::www::test
