// What one client can take of what all share: the web workers (idle
// connections from one address while another reads), and the memory of the
// replies built at once (the resident memory before, at the peak and 15 s
// after many large requests in parallel).
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "attack_cases.h"
#include "bench_timing.h"
#include "http_client.h"
#include "soap_texts.h"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;
using www::test::Repeated;

// Each scenario takes its figures on an undisturbed runtime first, then puts the load on and
// measures again, so a row can hold both values. IdleConnectionFlood shares three atomics with a
// HoldIdle thread and reads while that thread keeps its sockets open. ParallelProperties and
// ParallelLargeReads only build a request body; MemoryUnder posts it from many threads, whose
// statuses meet in one StatusCounts guarded by its mutex. The last value of a row is its goal, 0
// where none is set.
constexpr const char* kIdleAddress = "127.0.0.2";
constexpr int kIdleConnections = 600;
constexpr int kReadsOnceASecond = 10;
constexpr double kReadGoalMs = 1000;
constexpr double kPeakGoalMb = 600;
constexpr double kKeptGoalMb = 100;
constexpr auto kAfter = 15s;

// Keeps `count` idle connections from the address open, opening a new one for
// each the runtime closes, until `stop`; counts those it closed.
void HoldIdle(int port, int count, const std::atomic<bool>& stop, std::atomic<int>& opened, std::atomic<int>& closed) {
    std::vector<pollfd> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back({www::test::ConnectLoopback(port, kIdleAddress), POLLIN, 0});
        // Replacements made further down are not counted, so this stops at `count`, the value the
        // starting thread waits for.
        ++opened;
    }
    while (!stop) {
        // The 100 ms timeout bounds how long a set `stop` goes unnoticed when no socket has news.
        if (poll(sockets.data(), sockets.size(), 100) <= 0) continue;
        for (pollfd& socket : sockets) {
            if (socket.revents == 0) continue;
            char byte = 0;
            // A byte received means the connection still lives, so it is kept; 0 (an orderly
            // close) or an error counts as closed. MSG_DONTWAIT keeps one socket from holding up
            // the others.
            if (recv(socket.fd, &byte, 1, MSG_DONTWAIT) > 0) continue;
            ++closed;
            close(socket.fd);
            // The entry is reused in place, so the vector keeps its size while the loop walks it.
            socket.fd = www::test::ConnectLoopback(port, kIdleAddress);
        }
    }
    for (const pollfd& socket : sockets) close(socket.fd);
}

// Requests in parallel; the resident memory before, at the peak and a while after.
std::vector<AttackFigure> MemoryUnder(CAttackRunTime& runtime, int parallel, const std::string& method,
                                      const std::string& body) {
    std::this_thread::sleep_for(1s);
    const double before = runtime.ResidentMb();
    StatusCounts counts;
    // Joining inside the lambda makes the sampling span the whole load and keeps `counts` and
    // `body`, captured by reference, alive for the threads.
    const Sampled sampled = SampleDuring(runtime, [&] {
        std::vector<std::thread> clients;
        for (int i = 0; i < parallel; ++i) clients.emplace_back([&] { counts.Add(runtime.Post(method, body)); });
        for (std::thread& client : clients) client.join();
    });
    std::this_thread::sleep_for(kAfter);
    // A runtime that died would show little or no memory and seem to meet the goals, so its memory
    // rows get 1e9 instead.
    const bool alive = runtime.IsRunning();
    std::vector<AttackFigure> figures = counts.Figures(method);
    figures.push_back({"resident before (MB)", before, before, 0});
    figures.push_back({"resident peak during (MB)", alive ? sampled.peakMb : 1e9, before, kPeakGoalMb});
    // This goal is relative: with 200 MB before, up to 300 MB may remain.
    figures.push_back({"resident 15 s after (MB)", alive ? runtime.ResidentMb() : 1e9, before, before + kKeptGoalMb});
    figures.push_back({"Read meanwhile, worst (ms)", sampled.worstReadMs, 0, 0});
    return figures;
}

}  // namespace

std::vector<double> ReadsOnceASecond(CAttackRunTime& runtime, int reads, const std::string& address) {
    std::vector<double> times;
    for (int i = 0; i < reads; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const double ms = runtime.ReadMs(address);
        // A negative time marks a failed read; as 30000 it becomes the worst value instead of the
        // best.
        times.push_back(ms < 0 ? 30000.0 : ms);
        // The pace counts from the start of a read: one of 300 ms is followed by 700 ms of sleep,
        // one of 2.5 s by none.
        std::this_thread::sleep_until(started + 1s);
    }
    return times;
}

void StatusCounts::Add(int status) {
    std::lock_guard lock(m_lock);
    ++m_counts[status];
}

int StatusCounts::Worst() const {
    std::lock_guard lock(m_lock);
    // Returns the first status other than 200 in the map's order, which is no ranking by severity;
    // with nothing added the result is 200.
    for (const auto& [status, count] : m_counts) {
        if (status != 200) return status;
    }
    return 200;
}

std::vector<AttackFigure> StatusCounts::Figures(const std::string& what) const {
    std::lock_guard lock(m_lock);
    int other = 0;
    // The conditional is evaluated before the addition: 120 times 200, 5 times 503 and 3 times 0
    // leave 3 here.
    for (const auto& [status, count] : m_counts) other += status == 200 || status == 503 ? 0 : count;
    const auto of = [&](int status) { return m_counts.count(status) ? static_cast<double>(m_counts.at(status)) : 0.0; };
    return {
        {what + " answered 200", of(200), 0, 0},
        {what + " answered 503", of(503), 0, 0},
        {what + " answered otherwise or not", static_cast<double>(other), 0, 0},
    };
}

std::vector<AttackFigure> IdleConnectionFlood(CAttackRunTime& runtime) {
    const std::vector<double> idle = ReadsOnceASecond(runtime, kReadsOnceASecond);
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    // The thread refers to locals of this function, so it must be joined before they go.
    std::thread holder([&] { HoldIdle(runtime.Port(), kIdleConnections, stop, opened, closed); });
    while (opened < kIdleConnections) std::this_thread::sleep_for(10ms);
    const std::vector<double> attacked = ReadsOnceASecond(runtime, kReadsOnceASecond);
    // Must come before the join, since HoldIdle leaves its loop only on this flag.
    stop = true;
    holder.join();
    return {
        {"Read once a second, median (ms)", Median(attacked), Median(idle), 0},
        {"Read once a second, worst (ms)", *std::max_element(attacked.begin(), attacked.end()),
         *std::max_element(idle.begin(), idle.end()), kReadGoalMs},
        {"idle connections closed by the runtime", static_cast<double>(closed), 0, 0},
    };
}

std::vector<AttackFigure> ParallelProperties(CAttackRunTime& runtime) {
    // One request names 1,000 properties for 3,000 items, 3,000,000 pairs in all.
    const std::string body = www::test::Envelope("<GetProperties ReturnPropertyValues=\"true\">" +
                                                 Repeated(3000, "<ItemIDs ItemName=\"M1\"/>") +
                                                 Repeated(1000, "<PropertyNames>ns:value</PropertyNames>") +
                                                 "</GetProperties>");
    return MemoryUnder(runtime, 128, "GetProperties", body);
}

std::vector<AttackFigure> ParallelLargeReads(CAttackRunTime& runtime) {
    const std::string body =
        www::test::Envelope("<Read><ItemList>" + ItemsOfTags(runtime, 100000) + "</ItemList></Read>");
    return MemoryUnder(runtime, 32, "Read", body);
}

}  // namespace velmora::bench
