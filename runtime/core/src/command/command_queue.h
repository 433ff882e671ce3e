#pragma once
// One queue of commands with one worker thread. Adders only append; the worker
// takes the oldest command, dropping the oldest ones while more than 64 wait.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "command/queued_command.h"
#include "common/stoppable_thread.h"

namespace velmora {

class CCommandQueue {
public:
    static constexpr size_t kMaxWaiting = 64;

    CCommandQueue() = default;
    ~CCommandQueue() { Stop(); }
    CCommandQueue(const CCommandQueue&) = delete;
    CCommandQueue& operator=(const CCommandQueue&) = delete;

    // Appends unless the command repeats the newest one; false when dropped.
    bool Add(std::unique_ptr<CQueuedCommand> command);

    void Start();
    // Stops the worker; waiting commands stay.
    void Stop();
    // Drops waiting commands that point at runtime objects (before those are deleted).
    size_t DropRuntimeCommands();

    size_t WaitingCount() const;
    bool IsRunning() const { return m_worker.IsRunning(); }

private:
    void Run(CStopSignal& stop);
    std::unique_ptr<CQueuedCommand> Pop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<CQueuedCommand>> m_commands;
    CStoppableThread m_worker;
};

}  // namespace velmora
