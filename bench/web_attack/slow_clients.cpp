// Slow and heavy clients beside ordinary ones: bodies announced in full and
// sent a byte a second, history reads beside logins, and floods of wrong
// logins from many addresses. Each figure beside the same one of the idle runtime.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "attack_cases.h"
#include "bench_timing.h"
#include "http_client.h"
#include "soap_texts.h"

namespace velmora::bench {
namespace {

namespace wt = www::test;
using namespace std::chrono_literals;

// Ordinary reads and logins are timed twice, first alone and then beside background clients.
// CClients owns those clients: its constructor starts a thread for each, and its destructor sets
// the shared stop flag and joins them. Because the object is a local of the scenario, the load
// lasts until the returned figures have been built. HistoryBesideLogin needs just one competing
// request and uses a plain thread instead.
constexpr double kLoginGoalMs = 2000;
// Larger than every time goal used here, so a failure can't pass as a good result; failed reads
// get it too.
constexpr double kFailedMs = 60000;  // a login that failed, as a time

std::string SourceAddress(int index) { return "127.0.1." + std::to_string(index % 250 + 2); }

// Client threads that run their loop until the object goes.
class CClients {
public:
    using Loop = std::function<void(int index, const std::atomic<bool>& stop)>;
    CClients(int count, const Loop& loop) {
        // `loop` is copied into each thread, so the caller's function may go after construction.
        // `this` is captured for m_stop, so the object must stay where it is.
        for (int i = 0; i < count; ++i) m_threads.emplace_back([this, loop, i] { loop(i, m_stop); });
    }
    ~CClients() {
        // Set before joining, or the loops would never end. The join then lasts as long as the
        // call a loop is in at that moment.
        m_stop = true;
        for (std::thread& thread : m_threads) thread.join();
    }
    CClients(const CClients&) = delete;
    CClients& operator=(const CClients&) = delete;

private:
    // Declared before m_threads so that it is initialised before a thread can read it.
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// A client that announces a body and sends it a byte a second; when the
// server ends it, it starts again.
void SendSlowBodies(int port, std::size_t announced, int index, const std::atomic<bool>& stop) {
    // At a byte a second the announced length is never reached in a run: 1 MiB would take about 12
    // days.
    const std::string head = "POST /soap/Read HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             std::to_string(announced) + "\r\n\r\n";
    while (!stop) {
        const int fd = wt::ConnectLoopback(port, SourceAddress(index));
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the whole bench.
        bool open = fd >= 0 && send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
        while (open && !stop) {
            // Ten short sleeps instead of one second let `stop` be noticed within about 100 ms.
            for (int tick = 0; tick < 10 && !stop; ++tick) std::this_thread::sleep_for(100ms);
            // Replies are not read, so a failing send is the only sign that the server ended the
            // connection.
            open = send(fd, "x", 1, MSG_NOSIGNAL) == 1;
        }
        if (fd >= 0) close(fd);
    }
}

// A client that sends a new unknown name after every answer.
void SendWrongLogins(int port, int index, const std::atomic<bool>& stop) {
    for (long long n = 0; !stop; ++n) {
        // Client index and counter make each name new, such as "guess3-0" and then "guess3-1",
        // also across clients.
        std::string name = "guess";
        name.append(std::to_string(index)).append("-").append(std::to_string(n));
        wt::RawExchangeFrom(SourceAddress(index), port,
                            wt::PostRequest("/goform/GetUser",
                                            "<GetUser><User Name=\"" + name + "\" Password=\"wrong\"/></GetUser>"),
                            60000);
    }
}

struct ServiceFigures {
    double readsFailedPercent = 0;
    double worstReadMs = 0;
    double worstLoginMs = 0;
};

// Reads and logins of an ordinary client for the time given.
ServiceFigures MeasureService(CAttackRunTime& runtime, std::chrono::seconds time) {
    const std::string read = wt::Envelope("<Read><ItemList><Items ItemName=\"Flow\"/></ItemList></Read>");
    ServiceFigures figures;
    int reads = 0;
    int failed = 0;
    const auto end = Clock::now() + time;
    // The time is checked only between rounds, so a round begun just before the end still runs to
    // completion and counts.
    while (Clock::now() < end) {
        const auto start = Clock::now();
        const bool answered = runtime.Post("Read", read, 30000) == 200;
        figures.worstReadMs = std::max(figures.worstReadMs, answered ? Ms(Clock::now() - start) : kFailedMs);
        ++reads;
        if (!answered) ++failed;
        const double login = runtime.LoginMs("127.0.0.2");
        figures.worstLoginMs = std::max(figures.worstLoginMs, login < 0 ? kFailedMs : login);
        std::this_thread::sleep_for(250ms);
    }
    // 3 failures in 40 reads give 7.5; no reads at all count as total failure.
    figures.readsFailedPercent = reads > 0 ? 100.0 * failed / reads : 100;
    return figures;
}

std::vector<AttackFigure> ServiceUnder(CAttackRunTime& runtime, int clients, std::size_t announced) {
    // Has to run before `slow` is constructed, as the load starts with the constructor.
    const ServiceFigures idle = MeasureService(runtime, 5s);
    const CClients slow(clients, [port = runtime.Port(), announced](int index, const std::atomic<bool>& stop) {
        SendSlowBodies(port, announced, index, stop);
    });
    // Gives the slow clients time to connect and send their heads before measuring starts.
    std::this_thread::sleep_for(3s);
    const ServiceFigures attack = MeasureService(runtime, 10s);
    return {
        {"Reads failed (%)", attack.readsFailedPercent, idle.readsFailedPercent, 1},
        {"worst Read (ms)", attack.worstReadMs, idle.worstReadMs, 5000},
        {"worst login (ms)", attack.worstLoginMs, idle.worstLoginMs, 5000},
    };
}

double WorstLoginMs(CAttackRunTime& runtime, const std::string& address, int tries) {
    double worst = 0;
    for (int i = 0; i < tries; ++i) {
        const double ms = runtime.LoginMs(address);
        worst = std::max(worst, ms < 0 ? kFailedMs : ms);
    }
    return worst;
}

}  // namespace

// 4 clients announce 16 MiB each, 64 MiB together; TrickledBodies has 200 with 1 MiB each, 200 MiB
// together.
std::vector<AttackFigure> SlowBodies(CAttackRunTime& runtime) { return ServiceUnder(runtime, 4, 16u << 20); }

std::vector<AttackFigure> TrickledBodies(CAttackRunTime& runtime) { return ServiceUnder(runtime, 200, 1u << 20); }

std::vector<AttackFigure> HistoryBesideLogin(CAttackRunTime& runtime) {
    const double idleLogin = WorstLoginMs(runtime, "127.0.0.2", 3);
    // The first read also adds the index to the file.
    const auto idleStart = Clock::now();
    runtime.Post("GetHistoryList", HistoryListRequest(1));
    // The idle figure is for one element, while the measured request below asks for 200.
    const double idleHistory = Ms(Clock::now() - idleStart);

    std::atomic<double> historyMs{0};
    std::thread history([&] {
        const auto start = Clock::now();
        runtime.Post("GetHistoryList", HistoryListRequest(200));
        historyMs = Ms(Clock::now() - start);
    });
    // The head start lets the login arrive when the history request is already under way.
    std::this_thread::sleep_for(1s);
    const double login = runtime.LoginMs("127.0.0.3");
    // The thread writes historyMs last, so reading it before the join could give 0.
    history.join();
    return {
        {"GetHistoryList of 200 (ms)", historyMs, idleHistory, 15000},
        {"login 1 s after it (ms)", login < 0 ? kFailedMs : login, idleLogin, kLoginGoalMs},
    };
}

std::vector<AttackFigure> WrongLoginFlood(CAttackRunTime& runtime) {
    // Both measured addresses lie outside the 127.0.1.x range of the flood, so neither has wrong
    // logins of its own from it.
    const double idleLoopback = WorstLoginMs(runtime, "127.0.0.1", 3);
    const double idleOther = WorstLoginMs(runtime, "127.0.0.2", 3);
    const CClients flood(64, [port = runtime.Port()](int index, const std::atomic<bool>& stop) {
        SendWrongLogins(port, index, stop);
    });
    std::this_thread::sleep_for(5s);
    return {
        {"admin login, loopback (ms)", WorstLoginMs(runtime, "127.0.0.1", 5), idleLoopback, 5000},
        {"admin login, no failures (ms)", WorstLoginMs(runtime, "127.0.0.2", 5), idleOther, 5000},
    };
}

}  // namespace velmora::bench
