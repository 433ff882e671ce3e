#include "command/command_queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Records executions; the first execution can be held until released, so that
// later commands pile up behind a busy worker.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> executed;
    bool holdFirst = false;
    bool released = false;

    void Record(int id) {
        std::unique_lock lock(mutex);
        if (holdFirst && executed.empty()) {
            executed.push_back(id);
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
            return;
        }
        executed.push_back(id);
        changed.notify_all();
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool WaitForCount(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return executed.size() >= count; });
    }
};

class RecordingCommand : public CQueuedCommand {
public:
    RecordingCommand(Recorder& recorder, int id, int payload = 0, bool holdsRuntime = true)
        : m_recorder(recorder), m_id(id), m_payload(payload), m_holdsRuntime(holdsRuntime) {}
    void Execute(CCommandQueue&) override { m_recorder.Record(m_id); }
    CommandKind Kind() const override { return CommandKind::RegisterWrite; }
    bool Repeats(const CQueuedCommand& newest) const override {
        auto* other = dynamic_cast<const RecordingCommand*>(&newest);
        return other && other->m_payload == m_payload && m_payload != 0;
    }
    bool HoldsRuntimeObjects() const override { return m_holdsRuntime; }

private:
    Recorder& m_recorder;
    int m_id;
    int m_payload;
    bool m_holdsRuntime;
};

TEST(CommandQueue, RepeatAtTheTailIsDropped) {
    Recorder recorder;
    CCommandQueue queue;
    EXPECT_TRUE(queue.Add(std::make_unique<RecordingCommand>(recorder, 1, 7)));
    EXPECT_FALSE(queue.Add(std::make_unique<RecordingCommand>(recorder, 2, 7)));
    EXPECT_TRUE(queue.Add(std::make_unique<RecordingCommand>(recorder, 3, 8)));
    EXPECT_TRUE(queue.Add(std::make_unique<RecordingCommand>(recorder, 4, 7)));  // not at the tail any more
    EXPECT_EQ(queue.WaitingCount(), 3u);
}

TEST(CommandQueue, BurstBehindABusyWorkerKeepsTheNewest64InOrder) {
    Recorder recorder;
    recorder.holdFirst = true;
    CCommandQueue queue;
    queue.Start();
    queue.Add(std::make_unique<RecordingCommand>(recorder, 0));
    ASSERT_TRUE(recorder.WaitForCount(1));
    for (int id = 1; id <= 100; ++id) queue.Add(std::make_unique<RecordingCommand>(recorder, id));
    recorder.Release();
    ASSERT_TRUE(recorder.WaitForCount(65));
    queue.Stop();
    std::vector<int> expected{0};
    for (int id = 37; id <= 100; ++id) expected.push_back(id);
    EXPECT_EQ(recorder.executed, expected);
}

TEST(CommandQueue, CommandsWaitAcrossStopAndRunAfterRestart) {
    Recorder recorder;
    CCommandQueue queue;
    queue.Start();
    queue.Stop();
    queue.Add(std::make_unique<RecordingCommand>(recorder, 1, 0, false));
    queue.Add(std::make_unique<RecordingCommand>(recorder, 2, 0, true));
    EXPECT_EQ(queue.WaitingCount(), 2u);
    EXPECT_EQ(queue.DropRuntimeCommands(), 1u);
    queue.Start();
    ASSERT_TRUE(recorder.WaitForCount(1));
    queue.Stop();
    EXPECT_EQ(recorder.executed, std::vector<int>{1});
}

TEST(CommandQueue, StopReturnsWhileIdle) {
    CCommandQueue queue;
    for (int i = 0; i < 5; ++i) {
        queue.Start();
        EXPECT_TRUE(queue.IsRunning());
        queue.Stop();
        EXPECT_FALSE(queue.IsRunning());
    }
}

}  // namespace
}  // namespace velmora
