// One context serves every run of the trigger thread: thousands of runs never
// fail and its heap stays flat, and nothing a run leaves behind reaches the next.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_run_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::FakeScriptClock;
using testing::FakeScriptHost;
using testing::MemoryTag;

// The values SetTagValue gave the tag, in order.
std::vector<std::string> ValuesSet(FakeScriptHost& host, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& call : host.Calls()) {
        // Other requests, such as StoreMemoryValue, are left out even when they name the same tag.
        if (call.what == "SetTagValue" && call.name == name) values.push_back(call.text);
    }
    return values;
}

// Every run reads the count that the run before it stored, so a single failed or lost run shows in
// the final value as well as in the list of results.
TEST(ScriptContextTest, TwentyThousandRunsNeverFailAndTheHeapStaysFlat) {
    FakeScriptHost host;
    host.AddTag("count", MemoryTag(5, "0"));
    FakeScriptClock clock;
    // Each run leaves garbage: objects, texts, a closure.
    const std::string text =
        "var parts = []; for (var i = 0; i < 20; ++i) parts.push({n: i, s: 'x' + i + GetTimeStr(true)});"
        "var size = function() { return parts.length; };"
        "SetTagValue('count', Number(ReadFromTag('count')) + size() / 20);";
    constexpr int kRuns = 20000;
    const testing::ScriptRunsResult result = testing::RunScriptsInOneContext({text}, kRuns, host, clock, 240s);
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.ok.size(), static_cast<size_t>(kRuns));
    // Finds the first failed run so that the message can give its index; the end of the list means
    // that none failed.
    const auto firstFailure = std::find(result.ok.begin(), result.ok.end(), false);
    EXPECT_EQ(firstFailure, result.ok.end()) << "run " << (firstFailure - result.ok.begin()) << " failed";
    EXPECT_EQ(result.errors, "");
    // Each run pushes 20 parts and adds 20 / 20 = 1, so the count equals the number of runs.
    EXPECT_EQ(host.Value("count"), std::to_string(kRuns));

    // Flat: the later runs' heap grows no higher than the early runs' did.
    const auto half = result.heapBytes.begin() + kRuns / 2;
    // Covers runs 2000 to 9999 and leaves out the first tenth as warm-up. The later window is runs
    // 10000 to 19999. Peaks are compared because the size of a garbage-collected heap rises and
    // falls, so two single readings would say little.
    const size_t early = *std::max_element(result.heapBytes.begin() + kRuns / 10, half);
    const size_t late = *std::max_element(half, result.heapBytes.end());
    // A quarter is allowed on top: an early peak of 4,000,000 bytes permits a late one of up to
    // 5,000,000.
    EXPECT_LE(late, early + early / 4) << "early " << early << " bytes, late " << late << " bytes";
}

// Complements the test above, whose scripts make much garbage. Here each run leaves so little that
// a collector driven only by large growth could let it pile up unnoticed.
TEST(ScriptContextTest, ALightScriptsFewBytesAreCollectedWithinMinutesOfRuns) {
    FakeScriptHost host;
    for (const char* name : {"Tick", "Last", "MaxGap"}) host.AddTag(name, MemoryTag(5, "0"));
    FakeScriptClock clock;
    // A cyclic script that counts and times itself leaves about a hundred bytes per run.
    const std::string text =
        "SetTagValue('Tick', (parseInt(ReadFromTag('Tick'), 10) + 1) % 65536);"
        "var now = Date.now() % 65536;"
        "var gap = (now - parseInt(ReadFromTag('Last'), 10) + 65536) % 65536;"
        "SetTagValue('Last', now);"
        "if (gap > parseInt(ReadFromTag('MaxGap'), 10)) SetTagValue('MaxGap', gap);";
    constexpr int kRuns = 6000;  // ten minutes of a 100 ms script
    const testing::ScriptRunsResult result = testing::RunScriptsInOneContext({text}, kRuns, host, clock, 120s);
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.heapBytes.size(), static_cast<size_t>(kRuns));
    EXPECT_EQ(result.errors, "");

    // The last minute's runs hold no more than the second minute's did.
    const size_t early = *std::max_element(result.heapBytes.begin() + 600, result.heapBytes.begin() + 1200);
    // At ten runs a second a minute is 600 runs, so this window is runs 5400 to 5999 and the early
    // one is runs 600 to 1199.
    const size_t late = *std::max_element(result.heapBytes.end() - 600, result.heapBytes.end());
    // The slack of 65,536 bytes is small against an uncollected heap: 100 bytes from each of the
    // 4800 runs between the two windows would add about 480,000.
    EXPECT_LE(late, early + 64 * 1024) << "second minute " << early << " bytes, last minute " << late << " bytes";
}

// One kind of leftover, named for the failure message, with the scripts that would reveal it.
struct IsolationCase {
    const char* what;
    std::vector<std::string> texts;  // run in order, three times over; each sets "out" to 1 when it runs fresh
};

TEST(ScriptContextTest, NothingARunLeavesBehindReachesTheNextRun) {
    // Each script writes 1 only if it finds no trace of an earlier run. In the first case a
    // surviving x would make the second run write 2. In the let and const case a surviving
    // declaration would instead make the second run fail, since neither may be declared twice in
    // one scope.
    const IsolationCase cases[] = {
        {"a declared variable", {"var x; x = (x || 0) + 1; SetTagValue('out', x);"}},
        {"an undeclared variable", {"y = (typeof y == 'undefined' ? 0 : y) + 1; SetTagValue('out', y);"}},
        {"let and const, declared again", {"let z = 1; const k = 0; SetTagValue('out', z + k);"}},
        {"a function and its property", {"function f() {} SetTagValue('out', f.mark ? 2 : 1); f.mark = true;"}},
        {"a property of this", {"this.w = (this.w || 0) + 1; SetTagValue('out', this.w);"}},
        {"a property of window", {"window.v = (window.v || 0) + 1; SetTagValue('out', window.v);"}},
        {"a variable made by eval", {"SetTagValue('out', typeof e == 'undefined' ? 1 : 2); eval('var e = 1');"}},
        {"replaced script functions",
         {"SetTagValue('out', typeof alert == 'function' && typeof window.alert == 'function' ? 1 : 2);"
          " alert = 0; window.alert = 0; this.GetDayStr = 0; ReadFromTag = 0;"}},
        {"script functions declared again", {"SetTagValue('out', typeof GetDayStr() == 'string' ? 1 : 2); var GetDayStr = 0;"}},
        {"another script's variables",
         {"var shared = 5; leaked = 6;",
          "SetTagValue('out', typeof shared == 'undefined' && typeof leaked == 'undefined' ? 1 : 2);"}},
    };
    for (const IsolationCase& c : cases) {
        // A new host for each case keeps the calls of one case out of the list checked for the
        // next.
        FakeScriptHost host;
        host.AddTag("out", MemoryTag(5, "0"));
        FakeScriptClock clock;
        const testing::ScriptRunsResult result = testing::RunScriptsInOneContext(c.texts, 3, host, clock);
        ASSERT_TRUE(result.finished) << c.what;
        // Three rounds run every text, so the case with two texts needs six successful runs and
        // the others three.
        EXPECT_EQ(std::count(result.ok.begin(), result.ok.end(), true), static_cast<long>(3 * c.texts.size()))
            << c.what << ": " << result.errors;
        // Expects one value per round. In the case with two scripts only the second sets the tag,
        // so three values are right there too.
        EXPECT_EQ(ValuesSet(host, "out"), (std::vector<std::string>{"1", "1", "1"})) << c.what;
    }
}

// A text that cannot be compiled must neither be dropped after its first failure nor spoil the
// context for the script that follows it.
TEST(ScriptContextTest, AScriptWithASyntaxErrorIsReportedOnEveryRunAndOthersStillRun) {
    FakeScriptHost host;
    host.AddTag("out", MemoryTag(5, "0"));
    FakeScriptClock clock;
    const testing::ScriptRunsResult result = testing::RunScriptsInOneContext(
        {"this is not a script (", "SetTagValue('out', 1);"}, 2, host, clock);
    ASSERT_TRUE(result.finished);
    // The texts run in turn within each round, so the results alternate between the broken script
    // and the good one.
    EXPECT_EQ(result.ok, (std::vector<bool>{false, true, false, true}));
    size_t reports = 0;
    // Each search starts one character past the last match, so every report is counted once.
    for (size_t at = result.errors.find("JS Error: SyntaxError"); at != std::string::npos;
         at = result.errors.find("JS Error: SyntaxError", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 2u) << result.errors;
    EXPECT_EQ(ValuesSet(host, "out").size(), 2u);
}

}  // namespace
}  // namespace velmora
