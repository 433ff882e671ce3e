/*
 * Puts load on a server and observes it from background threads that start in the constructors and
 * end in the destructors, by a stop flag and a join. Counters are atomic, so they can be printed
 * while the threads run; the latencies are a growing vector and need the mutex. Times come from
 * the steady clock, which changes to the system time do not disturb.
 */
#include "soak_load.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "support/modbus_master.h"

using Clock = std::chrono::steady_clock;

CRequestLoop::CRequestLoop(int threads, std::function<Request()> makeRequest, std::chrono::milliseconds pause,
                           bool keepLatencies) {
    for (int i = 0; i < threads; ++i) {
        // The factory is captured by copy, since the thread outlives the constructor's arguments.
        m_threads.emplace_back([this, makeRequest, pause, keepLatencies] {
            Request request = makeRequest();
            while (!m_stop) {
                const auto start = Clock::now();
                const bool ok = request();
                const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
                // A failed request is counted but leaves no latency, so the percentiles describe
                // successful requests.
                if (!ok) {
                    ++m_failures;
                } else {
                    ++m_successes;
                    if (keepLatencies) {
                        std::lock_guard lock(m_mutex);
                        m_latencies.push_back(micros);
                    }
                }
                // The pause follows the answer, so a request that takes 5 ms with a pause of 20 ms
                // repeats about every 25 ms.
                if (pause.count() > 0) std::this_thread::sleep_for(pause);
            }
        });
    }
}

CRequestLoop::~CRequestLoop() { Stop(); }

// Waits for each thread to finish its current request and pause. The joinable test allows a second
// call, as when the destructor follows an explicit Stop.
void CRequestLoop::Stop() {
    m_stop = true;
    for (std::thread& thread : m_threads) {
        if (thread.joinable()) thread.join();
    }
}

std::vector<double> CRequestLoop::TakeLatencies() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_latencies, {});
}

// All sockets are opened here before the thread starts; from then on Hold alone uses the list
// until the destructor has joined it.
CHalfOpenConnections::CHalfOpenConnections(int port, int count, std::vector<unsigned char> start)
    : m_port(port), m_start(std::move(start)) {
    for (int i = 0; i < count; ++i) m_sockets.push_back(Open());
    m_thread = std::thread([this] { Hold(); });
}

CHalfOpenConnections::~CHalfOpenConnections() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    for (int fd : m_sockets) {
        if (fd >= 0) close(fd);
    }
}

// Returns a connected socket on which the start of the request has been sent, or -1 when either
// step fails. MSG_NOSIGNAL keeps a connection closed by the peer from ending the process with
// SIGPIPE.
int CHalfOpenConnections::Open() const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        send(fd, m_start.data(), m_start.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(m_start.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

void CHalfOpenConnections::Hold() {
    while (!m_stop) {
        std::vector<pollfd> watched;
        // Entries of -1 are kept because poll ignores negative descriptors, so watched and
        // m_sockets share the same index.
        for (int fd : m_sockets) watched.push_back({fd, POLLIN, 0});
        // The timeout limits how long the destructor waits for the stop flag to be seen.
        poll(watched.data(), watched.size(), 100);
        for (size_t i = 0; i < m_sockets.size(); ++i) {
            // A slot of -1 passes this test and is tried again on each round.
            if (m_sockets[i] >= 0 && watched[i].revents == 0) continue;
            if (m_sockets[i] >= 0) {
                char drain[512];
                // Bytes from the server are read and dropped, as an answer alone does not mean
                // that the connection is closed.
                if (recv(m_sockets[i], drain, sizeof drain, MSG_DONTWAIT) > 0) continue;
                close(m_sockets[i]);
            }
            m_sockets[i] = Open();
            ++m_reopened;
        }
    }
}

CScriptWatch::CScriptWatch(int modbusPort, int modbusAddr, std::chrono::milliseconds period) {
    m_thread = std::thread([this, modbusPort, modbusAddr, period] {
        velmora::testing::CModbusMaster master(modbusPort);
        master.Connect();
        std::optional<uint16_t> last;
        Clock::time_point changedBy;  // the answer that first showed the last value
        bool stallCounted = false;
        auto next = Clock::now();
        while (!m_stop) {
            // Adding to the previous deadline keeps the questions on a fixed grid, however long a
            // read takes.
            next += period;
            std::this_thread::sleep_until(next);
            const auto asked = Clock::now();
            const auto value = master.ReadRegister(modbusAddr);
            const auto answered = Clock::now();
            if (!value) {
                ++m_failures;
                continue;
            }
            ++m_readings;
            if (!last || *last != *value) {
                last = value;
                changedBy = answered;
                stallCounted = false;
                continue;
            }
            // No run between the answer that showed this value first and this question.
            const auto unchanged = std::chrono::duration_cast<std::chrono::milliseconds>(asked - changedBy);
            m_longestUnchangedMs = std::max<long>(m_longestUnchangedMs, unchanged.count());
            // With a period of 200 ms and a value first seen at 10 ms, the question at 200 gives
            // 190 and is no stall; the one at 400 gives 390 and counts once, until the value
            // changes.
            if (unchanged >= period && !stallCounted) {
                ++m_gaps;
                stallCounted = true;
            }
        }
    });
}

CScriptWatch::~CScriptWatch() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

// Sorts its own copy and picks by rank: of 50 values, 0.99 gives 49.5, so index 49, the largest.
// The upper bound keeps a fraction of 1 inside the vector, and an empty one gives 0.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}
