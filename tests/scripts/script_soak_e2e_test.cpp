// A cyclic script in the real program for two minutes: a Modbus master reads
// its counter every 200 ms and sees it move on without a gap.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "gateway_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWord = 2;
constexpr auto kRunFor = 120s;
constexpr auto kPollEvery = 200ms;
// A counter that stands still longer than this has stalled (load may delay a few runs).
constexpr auto kLongestStill = 1s;

class ScriptSoakTest : public GatewayRunTimeTest {};

TEST_F(ScriptSoakTest, ACyclicScriptKeepsCountingForTwoMinutes) {
    project.memoryTags = MemoryTag("Counter", kWord, 1);
    project.scripts = {Cyclic("SetTagValue('Counter', Number(ReadFromTag('Counter')) + 1);", 100)};
    ASSERT_NO_FATAL_FAILURE(StartGateway());
    ASSERT_TRUE(WaitUntil([&] { return master->ReadRegister(1).value_or(0) > 0; }, 15s)) << runtime.Output();

    const auto start = Clock::now();
    auto nextPoll = start;
    auto lastChange = start;
    Clock::duration longestStill{};
    uint16_t last = master->ReadRegister(1).value_or(0);
    int polls = 0;
    while (Clock::now() - start < kRunFor) {
        nextPoll += kPollEvery;
        std::this_thread::sleep_until(nextPoll);
        const auto value = master->ReadRegister(1);
        ASSERT_TRUE(value) << "poll " << polls << " failed\n" << runtime.Output();
        ++polls;
        const auto now = Clock::now();
        if (*value != last) {
            EXPECT_GT(*value, last) << "the counter went back";
            last = *value;
            lastChange = now;
        }
        longestStill = std::max(longestStill, now - lastChange);
    }
    const auto stillMs = std::chrono::duration_cast<std::chrono::milliseconds>(longestStill).count();
    EXPECT_LE(longestStill, kLongestStill) << "the counter stood still for " << stillMs << " ms";
    EXPECT_GE(polls, 500);
    const std::string output = runtime.Output();
    EXPECT_EQ(output.find("out of memory"), std::string::npos) << output;
    EXPECT_EQ(output.find("could not start"), std::string::npos) << output;
    std::printf("%d polls, counter at %u, longest still %lld ms\n", polls, last, static_cast<long long>(stillMs));
}

}  // namespace
}  // namespace velmora::testing
