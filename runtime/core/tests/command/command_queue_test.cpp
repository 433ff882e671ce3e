#include "command/command_queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/register_write_command.h"
#include "common/run_log.h"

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

// A command that records its id when executed; its target is the one given.
// Without a target it is a clock synchronisation unless another kind is given.
class RecordingCommand : public CQueuedCommand {
public:
    RecordingCommand(Recorder& recorder, int id, std::optional<CommandTarget> target = std::nullopt,
                     bool holdsRuntime = true, std::optional<CommandKind> kind = std::nullopt)
        : m_recorder(recorder), m_id(id), m_target(target), m_holdsRuntime(holdsRuntime),
          m_kind(kind.value_or(target ? target->kind : CommandKind::ClockSync)) {}
    void Execute(CCommandQueue&) override { m_recorder.Record(m_id); }
    CommandKind Kind() const override { return m_kind; }
    std::optional<CommandTarget> Target() const override { return m_target; }
    bool HoldsRuntimeObjects() const override { return m_holdsRuntime; }

private:
    Recorder& m_recorder;
    int m_id;
    std::optional<CommandTarget> m_target;
    bool m_holdsRuntime;
    CommandKind m_kind;
};

// Stand-ins for tags and units: only their addresses matter.
const void* Object(int index) {
    static const int objects[1000] = {};
    return &objects[index];
}

CommandTarget TagTarget(int tag) { return {CommandKind::ValueWrite, Object(tag)}; }
CommandTarget Registers(int unit, uint32_t area, uint32_t start, uint32_t count) {
    return {CommandKind::RegisterWrite, Object(unit), area, start, count};
}

// Adds commands to a queue whose worker is held inside a first command.
class BusyQueue {
public:
    BusyQueue() {
        m_recorder.holdFirst = true;
        m_queue.Start();
        m_queue.Add(std::make_unique<RecordingCommand>(m_recorder, 0));
        m_held = m_recorder.WaitForCount(1);
    }
    ~BusyQueue() {
        m_recorder.Release();
        m_queue.Stop();
    }
    bool Held() const { return m_held; }
    bool Add(int id, std::optional<CommandTarget> target, std::optional<CommandKind> kind = std::nullopt) {
        return m_queue.Add(std::make_unique<RecordingCommand>(m_recorder, id, target, true, kind));
    }
    size_t Waiting() const { return m_queue.WaitingCount(); }
    // Lets the worker go; answers what it executed after the held command.
    std::vector<int> RunAll(size_t count) {
        m_recorder.Release();
        EXPECT_TRUE(m_recorder.WaitForCount(count + 1));
        std::lock_guard lock(m_recorder.mutex);
        return {m_recorder.executed.begin() + 1, m_recorder.executed.end()};
    }

private:
    Recorder m_recorder;
    CCommandQueue m_queue;
    bool m_held = false;
};

TEST(CommandQueue, EveryDistinctWriteBehindABusyWorkerRunsInOrder) {
    BusyQueue queue;
    ASSERT_TRUE(queue.Held());
    std::vector<int> expected;
    for (int id = 1; id <= 500; ++id) {
        // Alternately a register of unit 0 and a tag.
        const CommandTarget target = id % 2 ? Registers(0, 3, static_cast<uint32_t>(id), 1) : TagTarget(id);
        EXPECT_TRUE(queue.Add(id, target));
        expected.push_back(id);
    }
    EXPECT_EQ(queue.Waiting(), 500u);
    EXPECT_EQ(queue.RunAll(500), expected);
}

TEST(CommandQueue, RepeatedWritesToOneTargetLeaveOneCommandWithTheLastValue) {
    BusyQueue queue;
    ASSERT_TRUE(queue.Held());
    EXPECT_TRUE(queue.Add(1, TagTarget(1)));
    EXPECT_TRUE(queue.Add(2, TagTarget(2)));
    EXPECT_FALSE(queue.Add(3, TagTarget(1)));
    EXPECT_FALSE(queue.Add(4, TagTarget(1)));
    EXPECT_TRUE(queue.Add(5, Registers(1, 3, 0, 2)));
    EXPECT_FALSE(queue.Add(6, Registers(1, 3, 0, 2)));
    EXPECT_TRUE(queue.Add(7, Registers(1, 3, 0, 3))) << "more registers: another target";
    EXPECT_TRUE(queue.Add(8, std::nullopt));
    EXPECT_TRUE(queue.Add(9, std::nullopt)) << "commands without a target are always queued";
    EXPECT_EQ(queue.Waiting(), 6u);
    EXPECT_EQ(queue.RunAll(6), (std::vector<int>{4, 2, 6, 7, 8, 9}));
}

// A replacement keeps the waiting command's place unless a command queued
// after it may write the same value; then it goes to the tail, so that the
// newest value is still the last one written. A write without a target (a
// master's coil write) may write any value.
TEST(CommandQueue, ReplacementGoesToTheTailWhenALaterWriteMayMeetIt) {
    struct Case {
        const char* name;
        CommandTarget first;
        std::optional<CommandTarget> between;
        bool inPlace;
        std::optional<CommandKind> betweenKind = std::nullopt;
    };
    const Case cases[] = {
        {"registers, then an overlapping run", Registers(1, 3, 10, 4), Registers(1, 3, 13, 1), false},
        {"registers, then the run before", Registers(1, 3, 10, 4), Registers(1, 3, 6, 4), true},
        {"registers, then the run after", Registers(1, 3, 10, 4), Registers(1, 3, 14, 2), true},
        {"registers, then another area", Registers(1, 3, 10, 4), Registers(1, 0, 10, 4), true},
        {"registers, then another unit", Registers(1, 3, 10, 4), Registers(2, 3, 10, 4), true},
        {"registers, then a tag", Registers(1, 3, 10, 4), TagTarget(1), false},
        {"registers, then a clock synchronisation", Registers(1, 3, 10, 4), std::nullopt, true},
        {"a tag, then another tag", TagTarget(1), TagTarget(2), true},
        {"a tag, then registers", TagTarget(1), Registers(1, 3, 10, 4), false},
        {"a tag, then a write without a target", TagTarget(1), std::nullopt, false, CommandKind::RegisterWrite},
        {"registers, then a write without a target", Registers(1, 3, 10, 4), std::nullopt, false,
         CommandKind::RegisterWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusyQueue queue;
        ASSERT_TRUE(queue.Held());
        queue.Add(1, c.first);
        queue.Add(2, c.between, c.betweenKind);
        EXPECT_FALSE(queue.Add(3, c.first));
        EXPECT_EQ(queue.RunAll(2), c.inPlace ? (std::vector<int>{3, 2}) : (std::vector<int>{2, 3}));
    }
}

// A master's coil pulse (on, then off) reaches the device whole; a register
// written twice is written once, with the newer value.
TEST(CommandQueue, EveryCoilWriteWaitsWhileARegisterWriteReplacesTheOneBefore) {
    CCommandQueue queue;  // not started: the commands wait
    const uint16_t on = 1, off = 0;
    EXPECT_TRUE(AddRegisterWrite(queue, nullptr, SLAVEKIT_AREA_COILS, 4, &on, 1));
    EXPECT_TRUE(AddRegisterWrite(queue, nullptr, SLAVEKIT_AREA_COILS, 4, &off, 1));
    EXPECT_EQ(queue.WaitingCount(), 2u);
    EXPECT_TRUE(AddRegisterWrite(queue, nullptr, SLAVEKIT_AREA_HOLDING_REGISTERS, 4, &on, 1));
    EXPECT_FALSE(AddRegisterWrite(queue, nullptr, SLAVEKIT_AREA_HOLDING_REGISTERS, 4, &off, 1));
    EXPECT_EQ(queue.WaitingCount(), 3u);
}

TEST(CommandQueue, BeyondTheCapTheOldestGoAndALogLineSaysHowManyAtMostOnceASecond) {
    std::vector<std::string> logged;
    std::mutex logLock;
    SetRunLogSink([&](int, const std::string& text) {
        std::lock_guard lock(logLock);
        logged.push_back(text);
    });
    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    Recorder recorder;
    CCommandQueue queue(4, [&now] { return now; });
    for (int id = 1; id <= 6; ++id) queue.Add(std::make_unique<RecordingCommand>(recorder, id, TagTarget(id)));
    EXPECT_EQ(queue.WaitingCount(), 4u);
    now += std::chrono::milliseconds(999);
    for (int id = 7; id <= 9; ++id) queue.Add(std::make_unique<RecordingCommand>(recorder, id, TagTarget(id)));
    EXPECT_EQ(logged, std::vector<std::string>{"Command queue full (4 waiting): oldest commands dropped: 1"})
        << "the first drop is told at once, the later ones within the second only counted";
    now += std::chrono::milliseconds(1);
    queue.Add(std::make_unique<RecordingCommand>(recorder, 10, TagTarget(10)));
    queue.Start();
    ASSERT_TRUE(recorder.WaitForCount(4));
    queue.Stop();
    SetRunLogSink({});
    EXPECT_EQ(recorder.executed, (std::vector<int>{7, 8, 9, 10}));
    EXPECT_EQ(logged, (std::vector<std::string>{"Command queue full (4 waiting): oldest commands dropped: 1",
                                                 "Command queue full (4 waiting): oldest commands dropped: 5"}));
}

TEST(CommandQueue, CommandsWaitAcrossStopAndRunAfterRestart) {
    Recorder recorder;
    CCommandQueue queue;
    queue.Start();
    queue.Stop();
    queue.Add(std::make_unique<RecordingCommand>(recorder, 1, std::nullopt, false));
    queue.Add(std::make_unique<RecordingCommand>(recorder, 2, std::nullopt, true));
    EXPECT_EQ(queue.WaitingCount(), 2u);
    EXPECT_EQ(queue.DropRuntimeCommands(), 1u);
    queue.Start();
    ASSERT_TRUE(recorder.WaitForCount(1));
    queue.Stop();
    EXPECT_EQ(recorder.executed, std::vector<int>{1});
}

// Run before a stop: up to the deadline the worker goes on, and the call
// returns once every command, also the one under way, has run.
TEST(CommandQueue, RunWaitingReturnsOnceAllRanOrAtTheDeadlineWithHowManyWait) {
    Recorder recorder;
    recorder.holdFirst = true;
    CCommandQueue queue;
    queue.Start();
    queue.Add(std::make_unique<RecordingCommand>(recorder, 0));
    ASSERT_TRUE(recorder.WaitForCount(1));
    for (int id = 1; id <= 3; ++id) queue.Add(std::make_unique<RecordingCommand>(recorder, id, TagTarget(id)));

    EXPECT_EQ(queue.RunWaiting(std::chrono::steady_clock::now() + 50ms), 3u);  // the worker is held
    recorder.Release();
    EXPECT_EQ(queue.RunWaiting(std::chrono::steady_clock::now() + 10s), 0u);
    {
        std::lock_guard lock(recorder.mutex);
        EXPECT_EQ(recorder.executed, (std::vector<int>{0, 1, 2, 3}));
    }
    queue.Stop();
    // Without a worker nothing runs: the call returns at once.
    queue.Add(std::make_unique<RecordingCommand>(recorder, 4, TagTarget(4)));
    EXPECT_EQ(queue.RunWaiting(std::chrono::steady_clock::now() + 1h), 1u);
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
