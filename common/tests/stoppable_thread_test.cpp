/*
 * Checks a thread that can be stopped in the middle of a wait, and an event with automatic or
 * manual reset. The body gets a stop signal and sleeps through it, so Stop can end hour-long waits
 * at once. The tests read results straight after Stop, which therefore has to wait for the body to
 * finish.
 */
#include "common/stoppable_thread.h"

#include <gtest/gtest.h>

#include "common/event.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(StoppableThread, StopWakesALongSleep) {
    CStoppableThread thread;
    std::atomic<bool> woke{false};
    // WaitFor answers false when a stop cuts it short, so woke turns true.
    thread.Start([&](CStopSignal& stop) { woke = !stop.WaitFor(1h); });
    const auto started = std::chrono::steady_clock::now();
    thread.Stop();
    EXPECT_TRUE(woke);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(StoppableThread, StopWakesAWaitOnAnotherConditionVariable) {
    std::mutex mutex;
    std::condition_variable cv;
    CStoppableThread thread;
    std::atomic<int> result{-1};
    thread.Start([&](CStopSignal& stop) {
        std::unique_lock lock(mutex);
        // The condition never holds, so 0 means the wait ended without it, while -1 would mean the
        // body never got this far.
        result = stop.WaitUntil(lock, cv, 1h, [] { return false; }) ? 1 : 0;
    });
    std::this_thread::sleep_for(10ms);  // let the thread reach its wait; correctness does not depend on it
    thread.Stop();
    EXPECT_EQ(result, 0);
}

TEST(StoppableThread, RestartsAfterStopAndRunsTheWakeHook) {
    CStoppableThread thread;
    std::atomic<int> runs{0};
    std::atomic<int> hooks{0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(thread.Start([&](CStopSignal& stop) { ++runs; while (stop.WaitFor(1h)) {} },
                                 [&] { ++hooks; }));
        EXPECT_FALSE(thread.Start([](CStopSignal&) {}));
        thread.Stop();
        // A second Stop must do nothing: three rounds give three hook calls, not six.
        thread.Stop();
    }
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(hooks, 3);
}

TEST(Event, AutoResetWakesOnceManualStaysSet) {
    CEvent autoEvent;
    autoEvent.Set();
    EXPECT_TRUE(autoEvent.WaitFor(0ms));
    EXPECT_FALSE(autoEvent.WaitFor(0ms));
    CEvent manual(true);
    manual.Set();
    EXPECT_TRUE(manual.WaitFor(0ms));
    EXPECT_TRUE(manual.WaitFor(0ms));
    manual.Reset();
    EXPECT_FALSE(manual.WaitFor(1ms));
}

}  // namespace
}  // namespace velmora
