// The engine's threads: cyclic, on-change, initial-value and time-of-day scripts, errors, stops.
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "support/wait_until.h"

#include "common/xml_document.h"
#include "fake_script_host.h"
#include "script/script_engine.h"
#include "script/script_run_queue.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Waits up to 10 s.
bool WaitUntil(const std::function<bool()>& ready) { return testing::WaitUntil(ready, 10s); }
using testing::FakeScriptClock;
using testing::FakeScriptHost;
using testing::MemoryTag;

// Builds a script entry for the tests. Only the fields that matter for its type need a value: the
// interval for a cyclic script, the tag for an on-change script and the time for a time-of-day
// script.
CRunScript Script(int type, std::string text, int interval = 1000, std::string tag = {}, std::string at = {}) {
    CRunScript script;
    script.ExecuteType = type;
    script.Text = std::move(text);
    script.Interval = interval;
    script.TagName = std::move(tag);
    script.AtTime = std::move(at);
    return script;
}

// Runs a real engine on the fake host and clock. Both are declared before the engine, so they
// exist when it is built and are destroyed after it. Script errors arrive through a callback and
// are gathered under their own lock, since the test thread reads them while the engine may still
// be adding more. Tests observe progress through counter tags that the scripts raise.
class ScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"count", "a", "b", "c", "late"}) host.AddTag(name, MemoryTag(5, "0"));
        engine.SetErrorOutput([this](const std::string& text) {
            std::lock_guard guard(errorLock);
            errors += text;
        });
    }
    int Count(const char* name) { return std::atoi(host.Value(name).c_str()); }
    std::string Errors() {
        std::lock_guard guard(errorLock);
        return errors;
    }
    // Gives a script that adds 1 to the named tag, so the tag's value tells how many times the
    // script has run.
    static std::string Increment(const char* name) {
        return std::string("SetTagValue('") + name + "', Number(ReadFromTag('" + name + "')) + 1);";
    }

    FakeScriptHost host;
    FakeScriptClock clock;
    CScriptEngine engine{host, clock};
    std::mutex errorLock;
    std::string errors;
};

TEST(ScriptRunQueueTest, DropsRepeatOfNewestAndKeepsNewest64) {
    CScriptRunQueue queue;
    EXPECT_TRUE(queue.Add("a"));
    EXPECT_FALSE(queue.Add("a"));
    EXPECT_TRUE(queue.Add("b"));
    EXPECT_TRUE(queue.Add("a"));
    // Only a text equal to the newest entry is dropped: the second "a" is refused, but the third
    // is kept because "b" came between.
    EXPECT_EQ(3u, queue.Size());
    // Empties the queue first; Take gives no value once nothing is left, which ends the loop.
    while (queue.Take()) {
    }
    for (int i = 0; i < 70; ++i) queue.Add(std::to_string(i));
    EXPECT_EQ(64u, queue.Size());
    // Of the texts 0 to 69 the newest 64 stay, so 0 to 5 have been pushed out and 6 is now the
    // oldest.
    EXPECT_EQ("6", queue.Take().value());
}

TEST(ScriptListTest, ReadsScriptsFromTheProject) {
    CXmlDocument document;
    ASSERT_TRUE(document.SetText(
        "<KVZ><Vars/><JSs>"
        "<script JSName='JS1' Interval='250' ExecuteType='0' TagName='' AtTime=''><js>var a = 1 &lt; 2;</js></script>"
        "<script JSName='JS2' ExecuteType='2' TagName='t' AtTime='08:30:00'><js>b()</js></script>"
        "<script JSName='JS3' Interval='' ExecuteType=''><js>c()</js></script>"
        "<script JSName='JS4' Interval=' 40ms' ExecuteType='1x'><js>d()</js></script>"
        "</JSs></KVZ>"));
    // The list is read from inside the root element, so the document has to be moved there first.
    document.FindElement("KVZ");
    document.IntoElement();
    const auto scripts = LoadScriptList(document);
    ASSERT_EQ(4u, scripts.size());
    EXPECT_EQ(250, scripts[0].Interval);
    EXPECT_EQ("var a = 1 < 2;", scripts[0].Text);
    EXPECT_EQ(kScriptAtTime, scripts[1].ExecuteType);
    EXPECT_EQ("t", scripts[1].TagName);
    EXPECT_EQ("08:30:00", scripts[1].AtTime);
    // Integers as the C library reads them: missing or empty is 0.
    EXPECT_EQ(0, scripts[1].Interval);
    EXPECT_EQ(0, scripts[2].Interval);
    EXPECT_EQ(kScriptCyclic, scripts[2].ExecuteType);
    // Reading skips the leading blank and stops at the first letter: " 40ms" gives 40, and the
    // type "1x" below gives 1.
    EXPECT_EQ(40, scripts[3].Interval);
    EXPECT_EQ(kScriptOnChange, scripts[3].ExecuteType);
}

TEST(ScriptDueTest, IntervalAndTimeOfDay) {
    // The script keeps the tick of its last due time between calls, so the order of the checks
    // below matters.
    CRunScript cyclic = Script(kScriptCyclic, "", 100);
    EXPECT_TRUE(IsDueByInterval(cyclic, 5000)) << "due on the first test";
    EXPECT_FALSE(IsDueByInterval(cyclic, 5099));
    EXPECT_TRUE(IsDueByInterval(cyclic, 5100));
    // Tick 10 lies before the last due tick 5100. The interval starts again from 10, which makes
    // the script due at 110.
    EXPECT_FALSE(IsDueByInterval(cyclic, 10)) << "a wrapped counter restarts the interval";
    EXPECT_TRUE(IsDueByInterval(cyclic, 110));

    struct Case {
        const char* at;
        int h, m, s;
        bool due;
    };
    const Case cases[] = {
        {"08:30:00", 8, 30, 0, true}, {"08:30:00", 8, 30, 1, true}, {"08:30:00", 8, 30, 2, false},
        {"08:30:00", 8, 29, 59, false}, {"8:30", 8, 30, 0, true},  {"083000", 8, 30, 0, false},
    };
    // The clock stands at half past each second. A script for 08:30:00 is due at 08:30:00.5 and
    // 08:30:01.5 but no longer at 08:30:02.5. The seconds may be left out, the colon may not.
    for (const Case& c : cases) {
        EXPECT_EQ(c.due, IsDueAtTime(c.at, testing::TodayAt(c.h, c.m, c.s, 500))) << c.at << " " << c.s;
    }
}

TEST_F(ScriptEngineTest, CyclicCounterAndErrorsDoNotStopOthers) {
    // The second script throws on every run. The counter reaching 5 beside it shows that one
    // script's errors do not hold up the other.
    engine.SetScripts({Script(kScriptCyclic, Increment("count"), 50), Script(kScriptCyclic, "noSuchFunction();", 50)});
    ASSERT_TRUE(engine.Start());
    EXPECT_TRUE(WaitUntil([&] { return Count("count") >= 5; }));
    engine.Stop();
    EXPECT_NE(std::string::npos, Errors().find("JS Error: ReferenceError: noSuchFunction is not defined"));
}

TEST_F(ScriptEngineTest, TagChangeRunsOnlyTheFirstBoundScript) {
    // The first two scripts share a tag, and only the earlier one in the list may run. The third
    // differs in letter case alone and must not match.
    engine.SetScripts({Script(kScriptOnChange, Increment("a"), 0, "dev.T"),
                       Script(kScriptOnChange, Increment("b"), 0, "dev.T"),
                       Script(kScriptOnChange, Increment("c"), 0, "dev.t")});
    ASSERT_TRUE(engine.Start());
    engine.OnTagChanged("dev.T");
    // Waiting here keeps the two changes apart. The run queue drops a text equal to its newest
    // entry, so two quick changes could end as one run.
    EXPECT_TRUE(WaitUntil([&] { return Count("a") == 1; }));
    engine.OnTagChanged("dev.T");
    EXPECT_TRUE(WaitUntil([&] { return Count("a") == 2; }));
    engine.Stop();
    EXPECT_EQ(0, Count("b"));
    EXPECT_EQ(0, Count("c"));
}

TEST_F(ScriptEngineTest, InitialValueRunsOnceAfterStart) {
    // Set before Start, because the engine's threads read it without a lock.
    host.initialValueTag = "init";
    engine.SetScripts({Script(kScriptOnChange, Increment("a"), 0, "init"), Script(kScriptOnChange, Increment("b"), 0, "x")});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine.Start());
    EXPECT_TRUE(WaitUntil([&] { return Count("a") == 1; }));
    // The initial-value run must not come within the first 450 ms after the start.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
    // Leaves time for a wrong second run to show itself.
    std::this_thread::sleep_for(300ms);
    engine.Stop();
    EXPECT_EQ(1, Count("a"));
    EXPECT_EQ(0, Count("b"));
}

TEST_F(ScriptEngineTest, TimeOfDayScriptWithInjectedClock) {
    // Ten seconds early, so nothing may run until the clock is moved by hand.
    clock.Set(testing::TodayAt(8, 29, 50));
    engine.SetScripts({Script(kScriptAtTime, Increment("a"), 0, "", "08:30:00"),
                       Script(kScriptAtTime, Increment("b"), 0, "", "0830")});
    ASSERT_TRUE(engine.Start());
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(0, Count("a"));
    clock.Set(testing::TodayAt(8, 30, 0));
    // At least one run, not exactly one, because the script stays due for two seconds and may be
    // started again within them.
    EXPECT_TRUE(WaitUntil([&] { return Count("a") >= 1; }));
    clock.Set(testing::TodayAt(8, 30, 2));
    std::this_thread::sleep_for(300ms);  // a run queued just before still completes
    // Taken after the pause, so that a run queued while the script was still due is already
    // counted. From here on the number must stay the same.
    const int runs = Count("a");
    std::this_thread::sleep_for(500ms);
    engine.Stop();
    EXPECT_EQ(runs, Count("a"));
    EXPECT_EQ(0, Count("b")) << "a time without ':' never runs";
}

TEST_F(ScriptEngineTest, VariablesDoNotSurviveARun) {
    ASSERT_TRUE(engine.Start());
    // The var declaration is hoisted, but its value is still undefined at the test in a fresh run.
    // Only a value kept from an earlier run would set b.
    const std::string text = "if (typeof kept != 'undefined') SetTagValue('b', 1); var kept = 1;" + Increment("a");
    engine.QueueRun(text);
    // The same text is queued again below, so the first run has to be finished by then or the
    // repeat might be dropped.
    EXPECT_TRUE(WaitUntil([&] { return Count("a") == 1; }));
    engine.QueueRun(text);
    EXPECT_TRUE(WaitUntil([&] { return Count("a") == 2; }));
    engine.Stop();
    EXPECT_EQ(0, Count("b"));
}

// Each of these would hold the trigger thread for good; a stop must end it at once.
TEST_F(ScriptEngineTest, StopEndsEndlessScripts) {
    host.AddTag("dev", testing::DeviceTag(2, "0"));
    // Far more pending commands than a device write tolerates, so WriteToTag in the third text
    // keeps waiting and never gets to queue its value.
    host.pendingCommands = 1000;
    const char* texts[] = {"while (true) {}", "Sleep(65535); SetTagValue('late', 1);",
                           "WriteToTag('dev', 1); SetTagValue('late', 1);", "for (;;) { Math.sqrt(2); }"};
    for (const char* text : texts) {
        // Each script first sets a to 1, which tells the test that it is running and about to
        // block.
        engine.SetScripts({Script(kScriptCyclic, std::string("SetTagValue('a', 1);") + text, 10)});
        // Resets the marker left by the text before, as otherwise the wait below would succeed at
        // once.
        host.AddTag("a", MemoryTag(5, "0"));
        ASSERT_TRUE(engine.Start());
        ASSERT_TRUE(WaitUntil([&] { return Count("a") == 1; })) << text;
        // Gives the script time to get from its first statement into the loop or wait that the
        // stop has to break.
        std::this_thread::sleep_for(100ms);
        const auto start = std::chrono::steady_clock::now();
        engine.Stop();
        // Without an interruption Sleep(65535) alone would take over a minute and the loops would
        // never end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << text;
    }
    // The statement after the interrupted call must not run: a stop ends the whole script, not
    // just the wait.
    EXPECT_EQ(0, Count("late"));
    EXPECT_EQ("", Errors()) << "an interrupted run is no script error";
}

// Runs may be queued while the engine is stopped, both before the first start and between two
// starts. They wait and are carried out once it starts.
TEST_F(ScriptEngineTest, QueuedRunsSurviveARestart) {
    engine.QueueRun(Increment("a"));
    ASSERT_TRUE(engine.Start());
    EXPECT_TRUE(WaitUntil([&] { return Count("a") == 1; }));
    engine.Stop();
    engine.QueueRun(Increment("b"));
    ASSERT_TRUE(engine.Start());
    EXPECT_TRUE(WaitUntil([&] { return Count("b") == 1; }));
    engine.Stop();
}

}  // namespace
}  // namespace velmora
