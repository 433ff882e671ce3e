// Requests whose replies would grow far beyond what they cost to send, on a
// project of memory tags: the HTTP status the attack got (of several requests,
// one that was not 200 if any), the resident memory before, at its peak during and after the
// attack, and the slowest one-item Read of another client meanwhile, each beside the same figure
// of the idle runtime sampled the same way.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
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

constexpr int kParallelReads = 8;
constexpr int kReadRounds = 9;
constexpr int kReadItems = 99990;
constexpr int kRefreshNames = 500;
// A Read whose reply, about 9 MB, is below MaxReplyBytes; and one that was always answered.
constexpr int kLargeReadItems = 80000;
constexpr int kAnsweredReadItems = 60000;
// The runtime's worst Read while attacked, and how much it may keep after.
constexpr double kReadGoalMs = 1000;
constexpr double kKeptGoalMb = 64;
constexpr auto kIdleSpan = 3s;

// The attacks come from 127.0.0.1; the Reads sampled meanwhile are another client's.
constexpr const char* kOtherClient = "127.0.0.3";

// Samples the resident memory and times Reads until `done` is set.
Sampled SampleWhile(CAttackRunTime& runtime, const std::atomic<bool>& done) {
    Sampled sampled;
    while (!done) {
        sampled.peakMb = std::max(sampled.peakMb, runtime.ResidentMb());
        const double ms = runtime.ReadMs(kOtherClient);
        sampled.worstReadMs = std::max(sampled.worstReadMs, ms < 0 ? 30000.0 : ms);
        std::this_thread::sleep_for(50ms);
    }
    return sampled;
}

// The idle runtime first, then the attack (which answers its status), each sampled the same way.
std::vector<AttackFigure> Measure(CAttackRunTime& runtime, const std::function<int()>& attack) {
    std::this_thread::sleep_for(1s);
    const double before = runtime.ResidentMb();
    const Sampled idle = SampleDuring(runtime, [] { std::this_thread::sleep_for(kIdleSpan); });
    const double idleAfter = runtime.ResidentMb();
    int status = 0;
    const Sampled attacked = SampleDuring(runtime, [&] { status = attack(); });
    std::this_thread::sleep_for(1s);
    const bool alive = runtime.IsRunning();
    return {
        {"HTTP status of the attack", static_cast<double>(status), 0, 0},
        {"resident before (MB)", before, before, 0},
        {"resident peak during (MB)", alive ? attacked.peakMb : 1e9, idle.peakMb, 0},
        {"resident after (MB)", alive ? runtime.ResidentMb() : 1e9, idleAfter, before + kKeptGoalMb},
        {"Read meanwhile, worst (ms)", attacked.worstReadMs, idle.worstReadMs, kReadGoalMs},
    };
}

}  // namespace

std::string ItemsOfTags(const CAttackRunTime& runtime, int count) {
    std::string items;
    for (int i = 0; i < count; ++i) {
        items += "<Items ItemName=\"M" + std::to_string(i % runtime.MemoryTags() + 1) + "\"/>";
    }
    return items;
}

Sampled SampleDuring(CAttackRunTime& runtime, const std::function<void()>& action) {
    std::atomic<bool> done{false};
    std::thread actor([&] {
        action();
        done = true;
    });
    const Sampled sampled = SampleWhile(runtime, done);
    actor.join();
    return sampled;
}

std::vector<AttackFigure> PropertiesFlood(CAttackRunTime& runtime) {
    const std::string body = www::test::Envelope("<GetProperties ReturnPropertyValues=\"true\">" +
                                                 Repeated(10000, "<ItemIDs ItemName=\"M1\"/>") +
                                                 Repeated(10000, "<PropertyNames>ns:value</PropertyNames>") +
                                                 "</GetProperties>");
    return Measure(runtime, [&] { return runtime.Post("GetProperties", body); });
}

std::vector<AttackFigure> BrowseFlood(CAttackRunTime& runtime) {
    const std::string body = www::test::Envelope("<Browse ReturnPropertyValues=\"true\">" +
                                                 Repeated(2000, "<PropertyNames>ns:value</PropertyNames>") +
                                                 "</Browse>");
    return Measure(runtime, [&] { return runtime.Post("Browse", body); });
}

std::vector<AttackFigure> RefreshFlood(CAttackRunTime& runtime) {
    const std::string subscribe = www::test::Envelope(
        "<Subscribe><ItemList>" + ItemsOfTags(runtime, runtime.MemoryTags()) + "</ItemList></Subscribe>");
    const std::string reply =
        www::test::RawExchange(runtime.Port(), www::test::PostRequest("/soap/Subscribe", subscribe), 30000).body;
    const std::size_t at = reply.find("ServerSubHandle=\"") + 17;
    const std::string handle = reply.substr(at, reply.find('"', at) - at);
    const std::string body = www::test::Envelope(
        "<SubscriptionPolledRefresh ReturnAllItems=\"true\">" +
        Repeated(kRefreshNames, "<ServerSubHandles>" + handle + "</ServerSubHandles>") +
        "</SubscriptionPolledRefresh>");
    return Measure(runtime, [&] { return runtime.Post("SubscriptionPolledRefresh", body); });
}

std::vector<AttackFigure> LargeReadOnIdleGateway(CAttackRunTime& runtime) {
    const auto read = [&](int items) {
        return www::test::RawExchange(
            runtime.Port(),
            www::test::PostRequest("/soap/Read", www::test::Envelope("<Read><ItemList>" + ItemsOfTags(runtime, items) +
                                                                     "</ItemList></Read>")),
            120000);
    };
    const www::test::HttpReply smaller = read(kAnsweredReadItems);
    const www::test::HttpReply large = read(kLargeReadItems);
    return {
        {"HTTP status (idle: 60,000 items)", static_cast<double>(large.status), static_cast<double>(smaller.status), 0},
        {"reply (MB)", large.body.size() / 1e6, smaller.body.size() / 1e6, 0},
    };
}

std::vector<AttackFigure> ParallelReads(CAttackRunTime& runtime) {
    const std::string body =
        www::test::Envelope("<Read><ItemList>" + ItemsOfTags(runtime, kReadItems) + "</ItemList></Read>");
    // Every Read's answer is counted: one status for all of them would hide
    // the few that one address's share of the bodies in flight turns away.
    StatusCounts counts;
    std::vector<AttackFigure> figures = Measure(runtime, [&] {
        for (int round = 0; round < kReadRounds; ++round) {
            std::vector<std::thread> readers;
            for (int i = 0; i < kParallelReads; ++i) {
                readers.emplace_back([&] { counts.Add(runtime.Post("Read", body)); });
            }
            for (std::thread& reader : readers) reader.join();
        }
        return counts.Worst();
    });
    const std::vector<AttackFigure> answered = counts.Figures("Reads");
    figures.insert(figures.begin() + 1, answered.begin(), answered.end());
    return figures;
}

}  // namespace velmora::bench
