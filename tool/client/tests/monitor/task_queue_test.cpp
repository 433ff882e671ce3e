/*
 * Checks the order, replacement and stopping of queued writes, using a writer that records each
 * write and can hold the worker inside the first one. While the worker is held, posts pile up
 * undisturbed, so a test can count them with Waiting, call Release and then compare the order in
 * which they ran.
 */
#include "monitor/task_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <thread>
#include <vector>

namespace velmora::client {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Records the writes; the first one waits until released (or cancelled).
class CGatedWriter : public IValueWriter {
public:
    // The write is recorded under the lock, but the wait runs without it, so that WaitForWrites
    // and Writes still work while the first write is held. Raising cancel ends the wait just as
    // Release does.
    bool WriteValue(const std::string& itemName, const std::string& valueText, const CWakeSignal& cancel) override {
        std::unique_lock lock(m_mutex);
        m_writes.push_back(itemName + "=" + valueText);
        m_changed.notify_all();
        if (m_writes.size() == 1) {
            lock.unlock();
            while (!m_released && !cancel.Raised()) std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    void Release() { m_released = true; }
    // The ten seconds turn a write that never comes into a failed test and not a hanging one.
    bool WaitForWrites(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_writes.size() >= count; });
    }
    std::vector<std::string> Writes() {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_writes;
    // Atomic because the held write reads it without the mutex.
    std::atomic<bool> m_released{false};
};

// A started queue whose worker is held inside its first write.
class TaskQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(queue.Start());
        queue.PostWriteValue("busy", "0");
        // Without this wait the worker might not have taken "busy" yet, and the counts and order
        // of the later posts would depend on timing.
        ASSERT_TRUE(writer.WaitForWrites(1));
    }

    // Declared before the queue, so it is built first and destroyed last; the queue's worker may
    // call it until the queue is gone.
    CGatedWriter writer;
    CTaskQueue queue{writer};
};

TEST_F(TaskQueueTest, WaitingWritesRunNewestFirstAndANewerWriteReplacesTheOlderForItsTag) {
    EXPECT_FALSE(queue.Start());
    queue.PostWriteValue("A", "1");
    queue.PostWriteValue("B", "2");
    queue.PostWriteValue("A", "3");
    queue.PostWriteValue("C", "4");
    // Four posts leave three waiting, because A=3 replaces A=1. It also takes the place of a new
    // post: the order is then B, A, C, which run newest first gives C=4, A=3, B=2.
    EXPECT_EQ(queue.Waiting(), 3u);
    writer.Release();
    ASSERT_TRUE(writer.WaitForWrites(4));
    queue.Stop();
    const std::vector<std::string> expected = {"busy=0", "C=4", "A=3", "B=2"};
    EXPECT_EQ(writer.Writes(), expected);
}

// "T<n>".
std::string TagNamed(int n) {
    std::string name = "T";
    name += std::to_string(n);
    return name;
}

TEST_F(TaskQueueTest, HundredsOfWaitingWritesForDistinctTagsAllRunNewestFirst) {
    for (int i = 0; i < 300; ++i) queue.PostWriteValue(TagNamed(i), std::to_string(i));
    EXPECT_EQ(queue.Waiting(), 300u);
    writer.Release();
    ASSERT_TRUE(writer.WaitForWrites(301));
    const std::vector<std::string> writes = writer.Writes();
    // Entry 0 is the "busy" write, so writes[1] must be T299 and writes[300] T0.
    for (int i = 0; i < 300; ++i) EXPECT_EQ(writes[1 + i], TagNamed(299 - i) + "=" + std::to_string(299 - i));
}

TEST_F(TaskQueueTest, StopEndsAWriteInProgressAtOnceAndLaterPostsNeverRun) {
    queue.PostWriteValue("waiting", "1");
    const auto start = Clock::now();
    // Nobody calls Release in this test, so only the cancel signal can free the held write before
    // the time limit.
    queue.Stop();
    EXPECT_LT(Clock::now() - start, 500ms);
    queue.PostWriteValue("late", "2");
    EXPECT_FALSE(queue.Start()) << "a stopped queue is not restarted";
    // Gives a worker that wrongly still runs the time to show itself by another write.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(writer.Writes(), std::vector<std::string>{"busy=0"});
    // Both "waiting" and "late" are counted: a post after Stop is still queued, it just never
    // runs.
    EXPECT_EQ(queue.Waiting(), 2u) << "left to be destroyed with the queue";
}

TEST(TaskQueue, WithoutAWorkerPostsWaitAndAreDestroyedWithTheQueue) {
    CGatedWriter writer;
    {
        CTaskQueue queue(writer);
        queue.PostWriteValue("A", "1");
        EXPECT_EQ(queue.Waiting(), 1u);
    }
    EXPECT_TRUE(writer.Writes().empty());
}

TEST(TaskQueue, ThousandsOfPostsFromAnotherThreadWhileTheWorkerRuns) {
    CGatedWriter writer;
    // Released before the queue starts, so even the first write passes without waiting.
    writer.Release();
    CTaskQueue queue(writer);
    queue.Start();
    constexpr int kPosts = 5000;
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) queue.PostWriteValue(TagNamed(i), "v");
    });
    poster.join();
    // The tag names are all distinct, so no post replaces another and exactly 5000 writes are due.
    ASSERT_TRUE(writer.WaitForWrites(kPosts));
    queue.Stop();
    std::vector<std::string> writes = writer.Writes();
    std::sort(writes.begin(), writes.end());
    // Sorting puts equal entries side by side; unique returns the old end only when it found none.
    EXPECT_EQ(std::unique(writes.begin(), writes.end()), writes.end()) << "each write ran once";
    EXPECT_EQ(writes.size(), static_cast<std::size_t>(kPosts));
}

}  // namespace
}  // namespace velmora::client
