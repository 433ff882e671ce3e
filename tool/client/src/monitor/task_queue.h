#pragma once
// The tool's task queue: value writes carried out by one worker thread, the
// newest waiting task first. A newer write for a tag replaces the older one
// still waiting, so the tag ends with the newer value. Stop ends a write in
// progress at once and joins the worker; a stopped queue runs nothing more.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/wake_signal.h"
#include "monitor/queued_task.h"

namespace velmora::client {

class CTaskQueue {
public:
    explicit CTaskQueue(IValueWriter& writer) : m_writer(writer) {}
    ~CTaskQueue() { Stop(); }
    CTaskQueue(const CTaskQueue&) = delete;
    CTaskQueue& operator=(const CTaskQueue&) = delete;

    // Starts the worker once; false when it runs or ran already.
    bool Start();
    void Stop();
    void PostWriteValue(const std::string& itemName, const std::string& valueText);
    // Tasks waiting, not counting one being carried out.
    std::size_t Waiting() const;

private:
    void Run();
    std::unique_ptr<CQueuedTask> Pop();

    IValueWriter& m_writer;
    CWakeSignal m_cancel;
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::unique_ptr<CQueuedTask>> m_tasks;  // newest at the front
    bool m_stop = false;
    bool m_started = false;
    std::thread m_worker;
};

}  // namespace velmora::client
