// Crowds of connections from many addresses, each address within its share,
// and one address reconnecting past its share as fast as it can. Beside them
// a one-item Read from another address once a second for 15 s, then an
// administrator's login; each beside the same figures of the idle runtime.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "attack_cases.h"
#include "bench_timing.h"
#include "connection_crowd.h"
#include "http_client.h"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kReads = 15;
constexpr double kReadGoalMs = 1000;
constexpr double kLoginGoalMs = 2000;
constexpr double kFailedMs = 60000;  // a login that failed, as a time
constexpr const char* kReader = "127.0.1.1";
constexpr const char* kAdministrator = "127.0.1.2";
// The flooding address and its clients, more than its share of connections.
constexpr const char* kFlooder = "127.0.0.240";
constexpr int kFloodClients = 64;
// A header that never ends, sent a byte a second.
constexpr const char* kSlowHeader =
    "POST /soap/Read HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 300\r\n";

struct Service {
    std::vector<double> readsMs;
    double loginMs = 0;
};

Service MeasureService(CAttackRunTime& runtime) {
    Service service;
    service.readsMs = ReadsOnceASecond(runtime, kReads, kReader);
    const double login = runtime.LoginMs(kAdministrator);
    service.loginMs = login < 0 ? kFailedMs : login;
    return service;
}

std::vector<AttackFigure> ServiceFigures(const Service& attacked, const Service& idle) {
    const auto worst = [](const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); };
    return {
        {"Read once a second, median (ms)", Median(attacked.readsMs), Median(idle.readsMs), 0},
        {"Read once a second, worst (ms)", worst(attacked.readsMs), worst(idle.readsMs), kReadGoalMs},
        {"admin login after them (ms)", attacked.loginMs, idle.loginMs, kLoginGoalMs},
    };
}

std::vector<AttackFigure> Crowd(CAttackRunTime& runtime, int connections, int addresses, const std::string& start,
                                std::chrono::milliseconds bytePause) {
    const Service idle = MeasureService(runtime);
    const www::test::CConnectionCrowd crowd(runtime.Port(), connections, addresses, start, bytePause);
    const auto started = Clock::now();
    const bool inPlace = crowd.WaitInPlace(60s);
    const double inPlaceMs = inPlace ? Ms(Clock::now() - started) : 60000.0;
    const Service attacked = MeasureService(runtime);
    std::vector<AttackFigure> figures = ServiceFigures(attacked, idle);
    figures.push_back({"crowd all connected after (ms)", inPlaceMs, 0, 0});
    figures.push_back({"crowd connections the runtime closed", static_cast<double>(crowd.Closed()), 0, 0});
    return figures;
}

// Opens a connection from the flooding address, keeps it until the runtime
// closes it (or a while), and opens the next, until `stop`.
void Reconnect(int port, const std::atomic<bool>& stop, std::atomic<long>& opened) {
    while (!stop) {
        const int fd = www::test::ConnectLoopback(port, kFlooder);
        if (fd < 0) continue;
        ++opened;
        pollfd wait{fd, POLLIN, 0};
        for (int tick = 0; tick < 20 && !stop; ++tick) {
            if (poll(&wait, 1, 100) != 0) break;
        }
        close(fd);
    }
}

}  // namespace

std::vector<AttackFigure> IdleCrowd(CAttackRunTime& runtime) { return Crowd(runtime, 1000, 200, "", 0ms); }

std::vector<AttackFigure> SlowHeaderCrowd(CAttackRunTime& runtime) {
    return Crowd(runtime, 400, 200, kSlowHeader, 1000ms);
}

std::vector<AttackFigure> IdleCrowdOfFifty(CAttackRunTime& runtime) { return Crowd(runtime, 600, 50, "", 0ms); }

std::vector<AttackFigure> ReconnectFlood(CAttackRunTime& runtime) {
    const Service idle = MeasureService(runtime);
    std::atomic<bool> stop{false};
    std::atomic<long> opened{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kFloodClients; ++i) {
        clients.emplace_back([&] { Reconnect(runtime.Port(), stop, opened); });
    }
    std::this_thread::sleep_for(1s);
    const long openedBefore = opened;
    const auto started = Clock::now();
    const Service attacked = MeasureService(runtime);
    const double perSecond = static_cast<double>(opened - openedBefore) / (Ms(Clock::now() - started) / 1000.0);
    stop = true;
    for (std::thread& client : clients) client.join();
    std::vector<AttackFigure> figures = ServiceFigures(attacked, idle);
    figures.push_back({"flooding connections a second", perSecond, 0, 0});
    return figures;
}

}  // namespace velmora::bench
