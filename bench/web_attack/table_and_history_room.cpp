// Room for a new client in a full subscription table, and history deletes of
// 200,000 rows against their time limit.
//
// Table: 4 addresses (127.0.0.2 to .5) each take their share of 250
// subscriptions with a ping rate of an hour; then a fifth (127.0.0.6)
// subscribes and refreshes. Beside the same Subscribe and refresh before.
//
// History: a GetHistoryList of 100 elements over the rows of "Flow", a
// DeleteHistoryList of their first half and a DeleteAllHistory of the rest,
// each with the time until its rows are gone; beside the same deletes of a tag
// without rows, and the same query once the rows are gone.
#include <chrono>
#include <thread>

#include "attack_cases.h"
#include "bench_timing.h"
#include "soap_subscriber.h"

namespace velmora::bench {
namespace {

constexpr int kHolders = 4;
constexpr int kShare = 250;
// The runtime's history time limit, and what a reply may take beyond it.
constexpr double kHistoryLimitMs = 10000;
constexpr double kHistoryGraceMs = 1000;

struct Subscribed {
    double subscribeMs = 0;
    double refreshMs = 0;
    bool live = false;
};

Subscribed SubscribeAndRefresh(CSubscriber& client) {
    Subscribed result;
    auto start = Clock::now();
    const std::string handle = client.Subscribe();
    result.subscribeMs = Ms(Clock::now() - start);
    if (handle.empty()) return result;
    start = Clock::now();
    result.live = client.Refresh(handle);
    result.refreshMs = Ms(Clock::now() - start);
    return result;
}

// Milliseconds until the POST is answered 200; -1 otherwise.
double PostMs(const CAttackRunTime& runtime, const std::string& method, const std::string& inner) {
    const auto start = Clock::now();
    return runtime.Post(method, www::test::Envelope(inner)) == 200 ? Ms(Clock::now() - start) : -1;
}

// Milliseconds until GetHistoryList of 100 elements over "Flow" is answered 200; -1 otherwise.
double QueryMs(const CAttackRunTime& runtime) {
    const auto start = Clock::now();
    return runtime.Post("GetHistoryList", HistoryListRequest(100)) == 200 ? Ms(Clock::now() - start) : -1;
}

// True once a history request is not answered busy, while the index is built.
bool WaitForHistory(const CAttackRunTime& runtime) {
    const auto end = Clock::now() + std::chrono::minutes(5);
    while (Clock::now() < end) {
        if (runtime.Post("GetHistoryList", www::test::Envelope("<GetHistoryList/>")) != 503) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// True while a GetHistoryList finds a row of "Flow" stamped up to the end.
bool HasRows(const CAttackRunTime& runtime, const std::string& end) {
    const www::test::HttpReply reply = www::test::RawExchange(
        runtime.Port(),
        www::test::PostRequest("/soap/GetHistoryList",
                               www::test::Envelope("<GetHistoryList><History ItemName=\"Flow\" "
                                         "StartTime=\"2000-01-01T00:00:00Z\" EndTime=\"" + end +
                                         "\" NumValues=\"1\" IncludeBounds=\"true\"/></GetHistoryList>")),
        30000);
    return reply.status != 200 || reply.body.find("<Items ") != std::string::npos;
}

// Seconds until "Flow" has no rows stamped up to the end; -1 when it still has after 10 minutes.
double SecondsUntilDeleted(const CAttackRunTime& runtime, const std::string& end, Clock::time_point since) {
    const auto last = since + std::chrono::minutes(10);
    while (HasRows(runtime, end)) {
        if (Clock::now() > last) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return Ms(Clock::now() - since) / 1000.0;
}

std::string DeleteList(const std::string& name, const std::string& end) {
    return "<DeleteHistoryList><SQL ItemName=\"" + name + "\" StartTime=\"2000-01-01T00:00:00Z\" EndTime=\"" + end +
           "\"/></DeleteHistoryList>";
}

}  // namespace

std::vector<AttackFigure> SubscriptionTableFull(CAttackRunTime& runtime) {
    CSubscriber newcomer(runtime.Port(), "127.0.0.6");
    const Subscribed idle = SubscribeAndRefresh(newcomer);

    int kept = 0;
    for (int h = 0; h < kHolders; ++h) {
        CSubscriber holder(runtime.Port(), "127.0.0." + std::to_string(2 + h));
        for (int i = 0; i < kShare; ++i) kept += holder.Subscribe().empty() ? 0 : 1;
    }
    const Subscribed full = SubscribeAndRefresh(newcomer);
    return {
        {"holders kept", static_cast<double>(kept), 0, 0},
        {"fifth address refused", full.live ? 0.0 : 1.0, idle.live ? 0.0 : 1.0, 1},
        {"fifth Subscribe (ms)", full.subscribeMs, idle.subscribeMs, 0},
        {"fifth refresh (ms)", full.refreshMs, idle.refreshMs, 0},
    };
}

std::vector<AttackFigure> HistoryDeletes(CAttackRunTime& runtime) {
    if (!WaitForHistory(runtime)) return {{"history ready", 0, 1, 0}};
    const double queryMs = QueryMs(runtime);

    // The first half of the rows (one a second from 2024-02-01 00:00:00), then the rest.
    const double idleListMs = PostMs(runtime, "DeleteHistoryList", DeleteList("None", "2100-01-01T00:00:00Z"));
    const auto listStart = Clock::now();
    const double listMs = PostMs(runtime, "DeleteHistoryList", DeleteList("Flow", "2024-02-02T03:46:39"));
    const double listGoneSeconds = SecondsUntilDeleted(runtime, "2024-02-02T03:46:39", listStart);

    const double idleAllMs = PostMs(runtime, "DeleteAllHistory", "<DeleteAllHistory ItemName=\"None\"/>");
    const auto allStart = Clock::now();
    const double allMs = PostMs(runtime, "DeleteAllHistory", "<DeleteAllHistory ItemName=\"Flow\"/>");
    const double allGoneSeconds = SecondsUntilDeleted(runtime, "2100-01-01T00:00:00Z", allStart);

    const double idleQueryMs = QueryMs(runtime);
    return {
        {"GetHistoryList 100 elements (ms)", queryMs, idleQueryMs, kHistoryLimitMs + kHistoryGraceMs},
        {"DeleteHistoryList 100,000 rows (ms)", listMs, idleListMs, kHistoryLimitMs + kHistoryGraceMs},
        {"DeleteHistoryList rows gone (s)", listGoneSeconds, 0, 0},
        {"DeleteAllHistory 100,000 rows (ms)", allMs, idleAllMs, kHistoryLimitMs + kHistoryGraceMs},
        {"DeleteAllHistory rows gone (s)", allGoneSeconds, 0, 0},
    };
}

}  // namespace velmora::bench
