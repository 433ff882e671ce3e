// One address at its share of connections, held by 60 requests it never
// finishes: a GetStatus of its own on a new connection; then 60 Writes, and
// 100 GetHistoryList, sent at once on further connections of it. Whether each
// write that took effect, and each history read that ran, was answered.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "attack_cases.h"
#include "bench_timing.h"
#include "http_client.h"
#include "soap_texts.h"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAddress = "127.0.0.241";
constexpr int kHalfOpen = 60;
constexpr int kWrites = 60;  // to the memory tags M1 to M60; M61 marks the end
constexpr int kHistoryReads = 100;
constexpr double kStatusGoalMs = 1000;
constexpr int kAnswerMs = 60000;

// The address's half-open requests, closed when the object goes.
class CHalfOpenRequests {
public:
    explicit CHalfOpenRequests(int port) {
        const std::string half = "POST /soap/Write HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Len";
        for (int i = 0; i < kHalfOpen; ++i) {
            const int fd = www::test::ConnectLoopback(port, kAddress);
            if (fd < 0) continue;
            send(fd, half.data(), half.size(), MSG_NOSIGNAL);
            m_sockets.push_back(fd);
        }
    }
    ~CHalfOpenRequests() {
        for (const int fd : m_sockets) close(fd);
    }
    CHalfOpenRequests(const CHalfOpenRequests&) = delete;
    CHalfOpenRequests& operator=(const CHalfOpenRequests&) = delete;

private:
    std::vector<int> m_sockets;
};

// The HTTP status of each request, all sent at once, each on a connection of its own from the address.
std::vector<int> SendAtOnce(int port, const std::vector<std::string>& requests) {
    std::vector<int> statuses(requests.size());
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        clients.emplace_back(
            [&, i] { statuses[i] = www::test::RawExchangeFrom(kAddress, port, requests[i], kAnswerMs).status; });
    }
    for (std::thread& client : clients) client.join();
    return statuses;
}

std::string TagName(int number) { return "M" + std::to_string(number); }

std::string WriteRequest(int number, int value) {
    return www::test::PostRequest(
        "/soap/Write", www::test::Envelope("<Write><ItemList><Items ItemName=\"" + TagName(number) +
                                           "\"><Value xsi:type=\"xsd:unsignedShort\">" + std::to_string(value) +
                                           "</Value></Items></ItemList></Write>"));
}

// The values of the memory tags M1 to M<count>, in order.
std::vector<std::string> TagValues(const CAttackRunTime& runtime, int count) {
    std::string items;
    for (int number = 1; number <= count; ++number) items += "<Items ItemName=\"" + TagName(number) + "\"/>";
    const www::test::HttpReply reply = www::test::RawExchange(
        runtime.Port(),
        www::test::PostRequest("/soap/Read", www::test::Envelope("<Read><Options ReturnItemName=\"true\"/><ItemList>" +
                                                                 items + "</ItemList></Read>")),
        kAnswerMs);
    pugi::xml_document document;
    document.load_string(reply.body.c_str());
    std::vector<std::string> values;
    for (int number = 1; number <= count; ++number) {
        const std::string path = "//*[local-name()='Items'][@ItemName='" + TagName(number) + "']";
        values.push_back(document.select_node(path.c_str()).node().child_value("Value"));
    }
    return values;
}

// Writes are queued in turn: once a write sent after them shows, every one run before it has.
void WaitForQueuedWrites(const CAttackRunTime& runtime) {
    const int marker = kWrites + 1;
    www::test::RawExchange(runtime.Port(), WriteRequest(marker, 9999), kAnswerMs);
    for (int i = 0; i < 300 && TagValues(runtime, marker).back() != "9999"; ++i) std::this_thread::sleep_for(100ms);
}

// The program's processor time once it has been idle for half a second.
double SettledCpuSeconds(const CAttackRunTime& runtime) {
    double last = runtime.CpuSeconds();
    for (int i = 0; i < 240; ++i) {
        std::this_thread::sleep_for(500ms);
        const double now = runtime.CpuSeconds();
        if (now - last < 0.02) return now;
        last = now;
    }
    return last;
}

double GetStatusMs(const CAttackRunTime& runtime) {
    const auto started = Clock::now();
    const www::test::HttpReply reply = www::test::RawExchangeFrom(
        kAddress, runtime.Port(), www::test::PostRequest("/soap/GetStatus", www::test::Envelope("<GetStatus/>")),
        kAnswerMs);
    return reply.status == 200 ? Ms(Clock::now() - started) : kAnswerMs;
}

std::vector<AttackFigure> Writes(CAttackRunTime& runtime) {
    std::vector<std::string> requests;
    for (int number = 1; number <= kWrites; ++number) requests.push_back(WriteRequest(number, 1000 + number));
    std::vector<int> statuses;
    {
        const CHalfOpenRequests held(runtime.Port());
        statuses = SendAtOnce(runtime.Port(), requests);
    }
    WaitForQueuedWrites(runtime);
    const std::vector<std::string> values = TagValues(runtime, kWrites);
    int answered = 0;
    int tookEffect = 0;
    int unanswered = 0;
    for (int i = 0; i < kWrites; ++i) {
        const bool effect = values[i] == std::to_string(1000 + i + 1);
        answered += statuses[i] == 200;
        tookEffect += effect;
        unanswered += effect && statuses[i] != 200;
    }
    return {
        {"60 Writes: answered 200", static_cast<double>(answered), 0, 0},
        {"60 Writes: took effect", static_cast<double>(tookEffect), 0, 0},
        {"60 Writes: took effect unanswered", static_cast<double>(unanswered), 0, 1},
    };
}

std::vector<AttackFigure> HistoryReads(CAttackRunTime& runtime) {
    const std::string request = www::test::PostRequest("/soap/GetHistoryList", HistoryListRequest(1));
    // The first read also adds the index to the file; the next ones give the cost of one.
    www::test::RawExchange(runtime.Port(), request, kAnswerMs);
    const double idleStart = SettledCpuSeconds(runtime);
    for (int i = 0; i < 3; ++i) www::test::RawExchange(runtime.Port(), request, kAnswerMs);
    const double cpuEach = (SettledCpuSeconds(runtime) - idleStart) / 3;

    const double start = SettledCpuSeconds(runtime);
    std::vector<int> statuses;
    {
        const CHalfOpenRequests held(runtime.Port());
        statuses = SendAtOnce(runtime.Port(), std::vector<std::string>(kHistoryReads, request));
    }
    const double ran = cpuEach > 0 ? (SettledCpuSeconds(runtime) - start) / cpuEach : 0;
    const double answered = static_cast<double>(std::count(statuses.begin(), statuses.end(), 200));
    return {
        {"100 GetHistoryList: answered 200", answered, 0, 0},
        {"100 GetHistoryList: run, by CPU time", ran, 0, 0},
        {"100 GetHistoryList: run unanswered, by CPU", std::max(0.0, ran - answered), 0, 0},
        {"GetHistoryList: CPU each (ms)", cpuEach * 1000, cpuEach * 1000, 0},
    };
}

}  // namespace

std::vector<AttackFigure> AddressAtItsShare(CAttackRunTime& runtime) {
    const double idleStatusMs = GetStatusMs(runtime);
    double statusMs = 0;
    {
        const CHalfOpenRequests held(runtime.Port());
        statusMs = GetStatusMs(runtime);
    }
    std::vector<AttackFigure> figures = {
        {"GetStatus beside 60 half-open of its own (ms)", statusMs, idleStatusMs, kStatusGoalMs}};
    for (const auto& part : {Writes(runtime), HistoryReads(runtime)}) {
        figures.insert(figures.end(), part.begin(), part.end());
    }
    return figures;
}

}  // namespace velmora::bench
