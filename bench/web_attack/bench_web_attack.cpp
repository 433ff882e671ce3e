// Usage: bench_web_attack [runs] [text]   (only the attacks whose name holds the text)
// Attacks on the web side of the real VelmoraRunTime before any login, each
// on a fresh runtime, every figure beside the same figure of the idle runtime
// in the same run. Median of the runs, with their spread, and the goal.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "attack_cases.h"
#include "bench_timing.h"

using namespace velmora::bench;

namespace {

// Couples an attack with the data its runtime is built with; `run` gets a runtime that has already
// started with these rows and tags.
struct Case {
    const char* name;
    AttackCase run;
    int historyRows;      // rows of the runtime's history database
    // An attack that builds its items with ItemsOfTags needs more than 0 here, since that helper
    // takes each index modulo the tag count.
    int memoryTags = 0;   // of the runtime's project
};

constexpr int kTags = 500;

// Attacks run in table order. The name is both the printed label, in a column 46 wide, and the
// text the second argument is matched against.
const Case kCases[] = {
    {"history flood: GetHistoryList, 100 elements", &HistoryFlood, 200000},
    {"body flood: 48 x 16 MiB POST", &BodyFlood, 0},
    {"Modbus idle flood: 256 quiet connections", &ModbusIdleFlood, 0},
    {"Modbus flood: 1,000 new connections/s", &ModbusNewConnectionFlood, 0},
    {"Modbus flood: 255 polling + 9 new/s", &ModbusPollingFlood, 0},
    {"slow bodies: 4 x 16 MiB at 1 byte/s", &SlowBodies, 0},
    {"trickled bodies: 200 at 1 byte/s", &TrickledBodies, 0},
    {"history: 200 elements, login 1 s later", &HistoryBesideLogin, 200000},
    {"login flood: 64 addresses", &WrongLoginFlood, 0},
    {"GetProperties: 10,000 ItemIDs x 10,000 names", &PropertiesFlood, 0, kTags},
    {"Browse: 2,000 PropertyNames", &BrowseFlood, 0, kTags},
    {"refresh: one handle named 500 times", &RefreshFlood, 0, kTags},
    {"Read: 9 rounds of 8 x 99,990 items", &ParallelReads, 0, kTags},
    {"subscription flood: 1,000 Subscribes", &SubscriptionFlood, 0, 1},
    {"subscription table full: a fifth address", &SubscriptionTableFull, 0, 1},
    {"history deletes: 200,000 rows", &HistoryDeletes, 200000},
    {"idle flood: 600 from one address", &IdleConnectionFlood, 0, kTags},
    {"GetProperties: 128 x (3,000 x 1,000 names)", &ParallelProperties, 0, kTags},
    {"Read: 32 x 100,000 items", &ParallelLargeReads, 0, kTags},
    {"crowd: 1,000 idle from 200 addresses", &IdleCrowd, 0, kTags},
    {"crowd: 400 slow headers from 200 addresses", &SlowHeaderCrowd, 0, kTags},
    {"crowd: 600 idle from 50 addresses", &IdleCrowdOfFifty, 0, kTags},
    {"reconnect flood: one address past its share", &ReconnectFlood, 0, kTags},
    {"address at its share: 60 half-open", &AddressAtItsShare, 20000, 61},
    {"Read: 80,000 items on an idle gateway", &LargeReadOnIdleGateway, 0, kTags},
};

// Values of one figure over the runs of one attack; attack[i] and idle[i] come from the same run.
// A goal of 0 means the figure is printed but not judged.
struct Series {
    std::vector<double> attack;
    std::vector<double> idle;
    double goal = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, so such an argument, like 1 or 2, still means 3
    // runs.
    const int runs = std::max(3, argc > 1 ? std::atoi(argv[1]) : 3);
    std::printf("%d runs per attack, each on a fresh runtime; median [min - max]\n", runs);
    std::printf("%-46s %-30s %26s %26s %6s\n", "attack", "figure", "attack", "idle", "goal");
    bool allMet = true;
    const std::string only = argc > 2 ? argv[2] : "";
    for (const Case& c : kCases) {
        // A case-sensitive substring match: "crowd" picks three rows. A text that matches no row
        // runs nothing and the exit status is 0.
        if (std::string(c.name).find(only) == std::string::npos) continue;
        // The map sorts by name, so this list keeps the order in which the attack first returned
        // its figures, for printing.
        std::vector<std::string> order;
        std::map<std::string, Series> series;
        for (int run = 0; run < runs; ++run) {
            // Built anew inside the loop, so memory grown or connections left by one run do not
            // colour the idle figures of the next.
            CAttackRunTime runtime(c.historyRows, c.memoryTags);
            // A failed start ends the whole bench with the same status as a missed goal, and this
            // attack's earlier runs are not printed.
            if (!runtime.Start()) {
                std::fprintf(stderr, "the runtime did not start:\n%s\n", runtime.Process().Output().c_str());
                return 1;
            }
            for (const AttackFigure& figure : c.run(runtime)) {
                // Has to come before the operator[] below, which creates the entry and would make
                // every name look known.
                if (!series.count(figure.name)) order.push_back(figure.name);
                Series& s = series[figure.name];
                s.attack.push_back(figure.attack);
                s.idle.push_back(figure.idle);
                // The last run's goal stands for the series. It can differ between runs, as where
                // Measure sets it to the memory before the attack plus 64 MB.
                s.goal = figure.goal;
            }
        }
        for (const std::string& name : order) {
            const Series& s = series[name];
            // An entry is created together with its first values, so neither vector is empty and
            // the iterators can be dereferenced.
            const auto [attackLow, attackHigh] = std::minmax_element(s.attack.begin(), s.attack.end());
            const auto [idleLow, idleHigh] = std::minmax_element(s.idle.begin(), s.idle.end());
            const double median = Median(s.attack);
            char attack[64];
            char idle[64];
            std::snprintf(attack, sizeof attack, "%.1f [%.1f - %.1f]", median, *attackLow, *attackHigh);
            std::snprintf(idle, sizeof idle, "%.1f [%.1f - %.1f]", Median(s.idle), *idleLow, *idleHigh);
            std::printf("%-46s %-30s %26s %26s", c.name, name.c_str(), attack, idle);
            if (s.goal > 0) {
                // The worst run decides, not the median: 900, 950 and 1,010 against a goal of
                // 1,000 is NOT met. Reaching the goal exactly also misses, so a goal of 1 on a
                // count allows none.
                const bool met = *attackHigh < s.goal;
                allMet = allMet && met;
                std::printf(" < %-5.0f %s", s.goal, met ? "met" : "NOT met");
            }
            std::printf("\n");
        }
    }
    return allMet ? 0 : 1;
}
