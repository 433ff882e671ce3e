/*
 * Runs posted writes one after another on a worker that sleeps on a condition variable until a
 * task waits or the queue stops. The mutex guards the task list and the flags but is not held
 * while a task executes, so posting need not wait for a call in progress.
 */
#include "monitor/task_queue.h"

namespace velmora::client {

bool CTaskQueue::Start() {
    std::lock_guard lock(m_mutex);
    if (m_started) return false;
    m_started = true;
    m_worker = std::thread([this] { Run(); });
    return true;
}

void CTaskQueue::Stop() {
    {
        // Set under the mutex, so the worker cannot test the flag and then miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cancel.Raise();
    m_posted.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void CTaskQueue::PostWriteValue(const std::string& itemName, const std::string& valueText) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_tasks, [&](const std::unique_ptr<CQueuedTask>& task) {
        // Posting A=1, B=2, A=3 leaves A=3 in front of B=2.
        return task->Kind() == kTaskWriteValue && static_cast<const CWriteValueTask&>(*task).ItemName() == itemName;
    });
    m_tasks.push_front(std::make_unique<CWriteValueTask>(m_writer, m_cancel, itemName, valueText));
    m_posted.notify_one();
}

std::size_t CTaskQueue::Waiting() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

std::unique_ptr<CQueuedTask> CTaskQueue::Pop() {
    std::unique_lock lock(m_mutex);
    m_posted.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
    if (m_stop) return nullptr;
    std::unique_ptr<CQueuedTask> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    return task;
}

void CTaskQueue::Run() {
    while (std::unique_ptr<CQueuedTask> task = Pop()) task->Execute();
}

}  // namespace velmora::client
