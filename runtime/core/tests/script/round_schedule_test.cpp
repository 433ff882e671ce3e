// The scheduler's round cadence: rounds stay on their plan when wake-ups come late.
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "script/round_schedule.h"
#include "script/run_script.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(RoundScheduleTest, RoundsAreKnownByTheirPlannedTick) {
    struct Step {
        uint32_t begin;        // tick at which the round starts
        uint32_t planned;      // its planned tick
        uint32_t waitAt;       // tick at which the round has ended
        long long wait;        // the wait for the next round, ms
    };
    const Step steps[] = {
        {1000, 1000, 1005, 95},  // the first round sets the plan
        {1100, 1100, 1100, 100},
        {1230, 1200, 1305, 0},   // late, and long: the next round starts at once
        {1305, 1300, 1310, 90},
        {1575, 1500, 1580, 20},  // a round missed while late is skipped
        {1600, 1600, 1601, 99},
        {700, 700, 710, 90},     // a clock that went back starts the plan afresh
    };
    CRoundSchedule rounds(100ms);
    for (const Step& step : steps) {
        EXPECT_EQ(step.planned, rounds.Begin(step.begin)) << "round at " << step.begin;
        EXPECT_EQ(step.wait, rounds.WaitBefore(step.waitAt).count()) << "round at " << step.begin;
    }
}

TEST(RoundScheduleTest, TheTickCounterWrapsWithoutAPause) {
    CRoundSchedule rounds(100ms);
    const uint32_t start = UINT32_MAX - 49;
    EXPECT_EQ(start, rounds.Begin(start));
    EXPECT_EQ(60, rounds.WaitBefore(start + 40).count());
    EXPECT_EQ(50u, rounds.Begin(50));
    EXPECT_EQ(150u, rounds.Begin(170));
}

// A scheduler thread on a busy machine: every wait (5 ms after queueing, then
// the wait for the next round) overshoots by up to 69 ms. Thousands of rounds
// later, scripts still run at their interval, and no run of a 100 ms script is
// more than 200 ms after the one before, so none is missed.
TEST(RoundScheduleTest, LateWakeUpsNeitherDelayLaterRunsNorSkipAny) {
    struct Case {
        int interval;
        uint32_t meanPeriod;
    };
    for (const Case& c : {Case{0, 100}, Case{100, 100}, Case{250, 300}, Case{1000, 1000}}) {
        CRoundSchedule rounds(100ms);
        CRunScript script;
        script.Interval = c.interval;
        uint32_t seed = 12345;
        const auto lateness = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % 70u;
        };
        const uint32_t start = 5000;
        uint32_t now = start;
        uint32_t firstRun = 0, lastRun = 0, longestGap = 0;
        int runs = 0;
        for (int round = 0; round < 20000; ++round) {
            if (IsDueByInterval(script, rounds.Begin(now))) {
                if (runs++ == 0) firstRun = now;
                longestGap = std::max(longestGap, runs > 1 ? now - lastRun : 0u);
                lastRun = now;
                now += 5 + lateness();
            }
            now += static_cast<uint32_t>(rounds.WaitBefore(now).count()) + lateness();
        }
        ASSERT_GT(runs, 1) << "interval " << c.interval;
        const uint32_t meanPeriod = (lastRun - firstRun) / static_cast<uint32_t>(runs - 1);
        EXPECT_NEAR(c.meanPeriod, meanPeriod, 1) << "interval " << c.interval;
        EXPECT_LT(longestGap, c.meanPeriod + 100) << "interval " << c.interval;
    }
}

}  // namespace
}  // namespace velmora
