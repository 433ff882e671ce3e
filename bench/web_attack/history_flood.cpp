// One GetHistoryList without a login: 100 History elements of 65,535 rows
// each over 200,000 rows. Resident memory after it, and GetSystemTime while it
// runs, beside the idle runtime.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "attack_cases.h"

namespace velmora::bench {
namespace {

constexpr int kHistoryElements = 100;

}  // namespace

// Every element names the same tag and range, so each costs about 130 bytes to send yet may ask
// for 65,535 rows; 100 of them make a request of some 13 kB for up to 6,553,500 rows.
std::string HistoryListRequest(int elements) {
    std::string histories;
    for (int i = 0; i < elements; ++i) {
        histories += "<History ItemName=\"Flow\" StartTime=\"2000-01-01T00:00:00Z\" EndTime=\"2100-01-01T00:00:00Z\" "
                     "NumValues=\"65535\" IncludeBounds=\"true\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><GetHistoryList>" +
           histories + "</GetHistoryList></soap:Body></soap:Envelope>";
}

std::vector<AttackFigure> HistoryFlood(CAttackRunTime& runtime) {
    const double idleTimeMs = runtime.GetSystemTimeMs();
    const double before = runtime.ResidentMb();
    // The same wait without an attack shows how much the memory drifts by itself; `before` is the
    // base of both growth figures.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double idleGrowth = runtime.ResidentMb() - before;

    std::atomic<bool> done{false};
    // Post returns on a reply or at its timeout of 120 s, so `done` is set, and the sampling loop
    // ends, even when no answer comes.
    std::thread attack([&] {
        runtime.Post("GetHistoryList", HistoryListRequest(kHistoryElements));
        done = true;
    });
    double worstTimeMs = 0;
    while (!done) {
        const double ms = runtime.GetSystemTimeMs();
        // An unanswered call returns -1, which max would drop; counting it as 30 s keeps it as the
        // worst.
        worstTimeMs = std::max(worstTimeMs, ms < 0 ? 30000.0 : ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    attack.join();
    const bool alive = runtime.IsRunning();
    // ResidentMb is 0 once the program is gone, which would pass as negative growth, so a dead
    // runtime gets a figure that misses the goal.
    const double growth = alive ? runtime.ResidentMb() - before : 1e9;
    return {
        {"resident growth (MB)", growth, idleGrowth, 64},
        {"GetSystemTime meanwhile (ms)", worstTimeMs, idleTimeMs, 1000},
    };
}

}  // namespace velmora::bench
