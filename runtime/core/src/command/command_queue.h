#pragma once
// One queue of commands with one worker thread, oldest first. Adders never
// block: a write to a target that already has a write waiting replaces it, so
// at most one command per target waits; beyond a cap far above any project the
// oldest commands are discarded, and a log line says how many.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "command/queued_command.h"
#include "common/stoppable_thread.h"

namespace velmora {

class CCommandQueue {
public:
    static constexpr size_t kMaxWaiting = 65536;
    // Drops are logged at most this often.
    static constexpr std::chrono::seconds kDropReportPause{1};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit CCommandQueue(size_t maxWaiting = kMaxWaiting, Clock clock = &std::chrono::steady_clock::now)
        : m_maxWaiting(maxWaiting), m_clock(std::move(clock)) {}
    ~CCommandQueue() { Stop(); }
    CCommandQueue(const CCommandQueue&) = delete;
    CCommandQueue& operator=(const CCommandQueue&) = delete;

    // Queues the command. One that writes the target of a waiting command takes
    // that command's place, or goes to the tail when a command queued after it
    // may write the same value (so the newest value still comes last); a write
    // without a target may write any. False when it replaced a waiting
    // command, or when there is none.
    bool Add(std::unique_ptr<CQueuedCommand> command);

    void Start();
    // Lets the worker run the waiting commands, and those added meanwhile, until
    // none is left or the deadline passes; answers how many still wait. A
    // command under way is not counted: Stop waits for it.
    size_t RunWaiting(std::chrono::steady_clock::time_point deadline);
    // Stops the worker once the command under way is done; waiting commands stay.
    void Stop();
    // Drops waiting commands that point at runtime objects (before those are deleted).
    size_t DropRuntimeCommands();

    size_t WaitingCount() const;
    bool IsRunning() const { return m_worker.IsRunning(); }

private:
    struct Waiting {
        std::unique_ptr<CQueuedCommand> command;
        std::optional<CommandTarget> target;
    };
    using WaitingList = std::list<Waiting>;

    void Run(CStopSignal& stop);
    // Takes the oldest command, marked as under way.
    std::unique_ptr<CQueuedCommand> Pop();
    void Executed();
    // Under the lock: true when appended, false when it replaced a waiting command.
    bool PlaceLocked(std::unique_ptr<CQueuedCommand> command);
    bool MeetsLaterCommandLocked(WaitingList::const_iterator waiting, const CommandTarget& target) const;
    void EraseLocked(WaitingList::iterator waiting);
    void DiscardOverflowLocked();
    // The log line for the drops not told yet, when one is due.
    std::optional<std::string> DropReportLocked();

    const size_t m_maxWaiting;
    const Clock m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;  // no command left or under way
    bool m_executing = false;
    WaitingList m_commands;
    std::unordered_map<CommandTarget, WaitingList::iterator, CommandTargetHash> m_byTarget;
    size_t m_untoldDrops = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastDropReport;
    CStoppableThread m_worker;
};

}  // namespace velmora
