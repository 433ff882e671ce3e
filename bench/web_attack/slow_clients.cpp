// Slow and heavy clients beside ordinary ones: bodies announced in full and
// sent a byte a second, history reads beside logins, and floods of wrong
// logins from many addresses. Each figure beside the same one of the idle runtime.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

constexpr double kLoginGoalMs = 2000;
constexpr double kFailedMs = 60000;  // a login that failed, as a time

std::string SourceAddress(int index) { return "127.0.1." + std::to_string(index % 250 + 2); }

// Clients that each announce a body and send it a byte a second, from
// addresses of their own; when the server ends one, it starts again.
class CSlowBodies {
public:
    CSlowBodies(int port, int clients, std::size_t announced) {
        for (int i = 0; i < clients; ++i) {
            m_clients.emplace_back([this, port, announced, i] {
                const std::string head = "POST /soap/Read HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                         std::to_string(announced) + "\r\n\r\n";
                while (!m_stop) {
                    const int fd = wt::ConnectLoopback(port, SourceAddress(i));
                    bool open = fd >= 0 && send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
                    while (open && !m_stop) {
                        for (int tick = 0; tick < 10 && !m_stop; ++tick) std::this_thread::sleep_for(100ms);
                        open = send(fd, "x", 1, MSG_NOSIGNAL) == 1;
                    }
                    if (fd >= 0) close(fd);
                }
            });
        }
    }
    ~CSlowBodies() {
        m_stop = true;
        for (std::thread& client : m_clients) client.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_clients;
};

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
    figures.readsFailedPercent = reads > 0 ? 100.0 * failed / reads : 100;
    return figures;
}

std::vector<AttackFigure> ServiceUnder(CAttackRunTime& runtime, int clients, std::size_t announced) {
    const ServiceFigures idle = MeasureService(runtime, 5s);
    CSlowBodies slow(runtime.Port(), clients, announced);
    std::this_thread::sleep_for(3s);
    const ServiceFigures attack = MeasureService(runtime, 10s);
    return {
        {"Reads failed (%)", attack.readsFailedPercent, idle.readsFailedPercent, 1},
        {"worst Read (ms)", attack.worstReadMs, idle.worstReadMs, 5000},
        {"worst login (ms)", attack.worstLoginMs, idle.worstLoginMs, 5000},
    };
}

std::string Histories(int count) {
    std::string histories;
    for (int i = 0; i < count; ++i) {
        histories += "<History ItemName=\"Flow\" StartTime=\"2000-01-01T00:00:00Z\" EndTime=\"2100-01-01T00:00:00Z\" "
                     "NumValues=\"65535\" IncludeBounds=\"true\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><GetHistoryList>" +
           histories + "</GetHistoryList></soap:Body></soap:Envelope>";
}

// Clients on addresses of their own sending a new unknown name after every answer.
class CWrongLogins {
public:
    CWrongLogins(int port, int clients) {
        for (int i = 0; i < clients; ++i) {
            m_clients.emplace_back([this, port, i] {
                for (long long n = 0; !m_stop; ++n) {
                    std::string name = "guess";
                    name.append(std::to_string(i)).append("-").append(std::to_string(n));
                    wt::RawExchangeFrom(SourceAddress(i), port,
                                        wt::PostRequest("/goform/GetUser", "<GetUser><User Name=\"" + name +
                                                                               "\" Password=\"wrong\"/></GetUser>"),
                                        60000);
                }
            });
        }
    }
    ~CWrongLogins() {
        m_stop = true;
        for (std::thread& client : m_clients) client.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_clients;
};

double WorstLoginMs(CAttackRunTime& runtime, const std::string& address, int tries) {
    double worst = 0;
    for (int i = 0; i < tries; ++i) {
        const double ms = runtime.LoginMs(address);
        worst = std::max(worst, ms < 0 ? kFailedMs : ms);
    }
    return worst;
}

}  // namespace

std::vector<AttackFigure> SlowBodies(CAttackRunTime& runtime) { return ServiceUnder(runtime, 4, 16u << 20); }

std::vector<AttackFigure> TrickledBodies(CAttackRunTime& runtime) { return ServiceUnder(runtime, 200, 1u << 20); }

std::vector<AttackFigure> HistoryBesideLogin(CAttackRunTime& runtime) {
    const double idleLogin = WorstLoginMs(runtime, "127.0.0.2", 3);
    // The first read also adds the index to the file.
    const auto idleStart = Clock::now();
    runtime.Post("GetHistoryList", Histories(1));
    const double idleHistory = Ms(Clock::now() - idleStart);

    std::atomic<double> historyMs{0};
    std::thread history([&] {
        const auto start = Clock::now();
        runtime.Post("GetHistoryList", Histories(200));
        historyMs = Ms(Clock::now() - start);
    });
    std::this_thread::sleep_for(1s);
    const double login = runtime.LoginMs("127.0.0.3");
    history.join();
    return {
        {"GetHistoryList of 200 (ms)", historyMs, idleHistory, 15000},
        {"login 1 s after it (ms)", login < 0 ? kFailedMs : login, idleLogin, kLoginGoalMs},
    };
}

std::vector<AttackFigure> WrongLoginFlood(CAttackRunTime& runtime) {
    const double idleLoopback = WorstLoginMs(runtime, "127.0.0.1", 3);
    const double idleOther = WorstLoginMs(runtime, "127.0.0.2", 3);
    CWrongLogins flood(runtime.Port(), 64);
    std::this_thread::sleep_for(5s);
    return {
        {"admin login, loopback (ms)", WorstLoginMs(runtime, "127.0.0.1", 5), idleLoopback, 5000},
        {"admin login, no failures (ms)", WorstLoginMs(runtime, "127.0.0.2", 5), idleOther, 5000},
    };
}

}  // namespace velmora::bench
