#include "command/command_queue.h"

#include <algorithm>
#include <chrono>

namespace velmora {

bool CCommandQueue::Add(std::unique_ptr<CQueuedCommand> command) {
    if (!command) return false;
    {
        std::lock_guard guard(m_mutex);
        if (!m_commands.empty() && command->Repeats(*m_commands.back())) return false;
        m_commands.push_back(std::move(command));
    }
    m_wake.notify_one();
    return true;
}

size_t CCommandQueue::WaitingCount() const {
    std::lock_guard guard(m_mutex);
    return m_commands.size();
}

std::unique_ptr<CQueuedCommand> CCommandQueue::Pop() {
    std::lock_guard guard(m_mutex);
    if (m_commands.empty()) return nullptr;
    while (m_commands.size() > kMaxWaiting) m_commands.pop_front();
    auto command = std::move(m_commands.front());
    m_commands.pop_front();
    return command;
}

void CCommandQueue::Run(CStopSignal& stop) {
    while (!stop.IsStopping()) {
        {
            std::unique_lock lock(m_mutex);
            if (!stop.WaitUntil(lock, m_wake, std::chrono::hours(24), [this] { return !m_commands.empty(); })) {
                continue;
            }
        }
        while (auto command = Pop()) {
            if (stop.IsStopping()) return;  // taken but not executed
            command->Execute(*this);
        }
    }
}

void CCommandQueue::Start() {
    m_worker.Start([this](CStopSignal& stop) { Run(stop); });
}

void CCommandQueue::Stop() { m_worker.Stop(); }

size_t CCommandQueue::DropRuntimeCommands() {
    std::lock_guard guard(m_mutex);
    const size_t before = m_commands.size();
    std::erase_if(m_commands, [](const auto& command) { return command->HoldsRuntimeObjects(); });
    return before - m_commands.size();
}

}  // namespace velmora
