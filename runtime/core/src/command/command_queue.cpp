/*
 * Keeps waiting commands in a list, oldest first, with an index from target to list entry for
 * finding the write to replace. Add places a command, trims the overflow and wakes the worker; Run
 * takes one command at a time and executes it without holding the lock, so a command may add
 * others. One mutex guards the list, the index, the executing flag and the drop counters, and
 * methods ending in Locked expect it held. The index can hold list iterators because they stay
 * valid while other entries come and go.
 */
#include "command/command_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "common/run_log.h"

namespace velmora {

bool CCommandQueue::Add(std::unique_ptr<CQueuedCommand> command) {
    if (!command) return false;
    bool appended = false;
    std::optional<std::string> report;
    {
        std::lock_guard guard(m_mutex);
        appended = PlaceLocked(std::move(command));
        DiscardOverflowLocked();
        report = DropReportLocked();
    }
    // Logged after the lock is released, so a slow log holds up neither other adders nor the
    // worker.
    if (report) LogRunEvent(kLogError, *report);
    m_wake.notify_one();
    return appended;
}

// With A=1, B=2 waiting, a new A=3 takes the first place if B cannot touch A's value. If it may,
// the old entry goes and the order becomes B=2, A=3, so that B does not overwrite the newest
// value.
bool CCommandQueue::PlaceLocked(std::unique_ptr<CQueuedCommand> command) {
    const std::optional<CommandTarget> target = command->Target();
    bool replaced = false;
    if (const auto found = target ? m_byTarget.find(*target) : m_byTarget.end(); found != m_byTarget.end()) {
        const WaitingList::iterator waiting = found->second;
        if (!MeetsLaterCommandLocked(waiting, *target)) {
            waiting->command = std::move(command);
            return false;
        }
        // Also clears the index entry; the emplace below would not overwrite an existing one.
        EraseLocked(waiting);
        replaced = true;
    }
    m_commands.push_back({std::move(command), target});
    if (target) m_byTarget.emplace(*target, std::prev(m_commands.end()));
    return !replaced;
}

bool CCommandQueue::MeetsLaterCommandLocked(WaitingList::const_iterator waiting, const CommandTarget& target) const {
    return std::any_of(std::next(waiting), m_commands.cend(), [&target](const Waiting& later) {
        // A write without a target (a master's coil write) may set anything.
        if (!later.target) return later.command->Kind() != CommandKind::ClockSync;
        return TargetsMayMeet(*later.target, target);
    });
}

void CCommandQueue::EraseLocked(WaitingList::iterator waiting) {
    // The index entry goes first, because its key is read from the list entry.
    if (waiting->target) m_byTarget.erase(*waiting->target);
    m_commands.erase(waiting);
}

void CCommandQueue::DiscardOverflowLocked() {
    while (m_commands.size() > m_maxWaiting) {
        EraseLocked(m_commands.begin());
        ++m_untoldDrops;
    }
}

std::optional<std::string> CCommandQueue::DropReportLocked() {
    if (m_untoldDrops == 0) return std::nullopt;
    const auto now = m_clock();
    // The first drop is told at once. Further drops within the pause add up and are told as one
    // number by the first Add or Pop after it.
    if (m_lastDropReport && now - *m_lastDropReport < kDropReportPause) return std::nullopt;
    m_lastDropReport = now;
    const size_t dropped = std::exchange(m_untoldDrops, 0);
    return "Command queue full (" + std::to_string(m_maxWaiting) + " waiting): oldest commands dropped: " +
           std::to_string(dropped);
}

size_t CCommandQueue::WaitingCount() const {
    std::lock_guard guard(m_mutex);
    return m_commands.size();
}

std::unique_ptr<CQueuedCommand> CCommandQueue::Pop() {
    std::unique_ptr<CQueuedCommand> command;
    std::optional<std::string> report;
    {
        std::lock_guard guard(m_mutex);
        // Drops made within the pause after the last report are told once the worker moves on.
        report = DropReportLocked();
        if (!m_commands.empty()) {
            command = std::move(m_commands.front().command);
            EraseLocked(m_commands.begin());
            // Set under the same lock that removes the command, so RunWaiting cannot see an empty
            // list and miss the command just taken.
            m_executing = true;
        }
    }
    if (report) LogRunEvent(kLogError, *report);
    return command;
}

void CCommandQueue::Run(CStopSignal& stop) {
    while (!stop.IsStopping()) {
        {
            std::unique_lock lock(m_mutex);
            // The 24 hours only bound a single wait; when it ends without a command, the loop
            // checks for a stop and waits again.
            if (!stop.WaitUntil(lock, m_wake, std::chrono::hours(24), [this] { return !m_commands.empty(); })) {
                continue;
            }
        }
        // A command taken is always executed: the stop is looked at before taking one.
        while (!stop.IsStopping()) {
            std::unique_ptr<CQueuedCommand> command = Pop();
            if (!command) break;
            command->Execute(*this);
            Executed();
        }
    }
}

void CCommandQueue::Executed() {
    {
        std::lock_guard guard(m_mutex);
        m_executing = false;
    }
    m_idle.notify_all();
}

size_t CCommandQueue::RunWaiting(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    // Without a running worker nothing would empty the queue, so the count is answered at once.
    if (m_worker.IsRunning()) {
        m_idle.wait_until(lock, deadline, [this] { return m_commands.empty() && !m_executing; });
    }
    return m_commands.size();
}

void CCommandQueue::Start() {
    m_worker.Start([this](CStopSignal& stop) { Run(stop); });
}

void CCommandQueue::Stop() { m_worker.Stop(); }

// Reaches waiting commands only: one already taken by Pop is no longer in the list, so the worker
// must be done with it before the runtime objects are deleted. These drops are not added to the
// overflow report.
size_t CCommandQueue::DropRuntimeCommands() {
    std::lock_guard guard(m_mutex);
    size_t dropped = 0;
    for (auto waiting = m_commands.begin(); waiting != m_commands.end();) {
        // Fetched before the erase, which invalidates the current iterator.
        const auto next = std::next(waiting);
        if (waiting->command->HoldsRuntimeObjects()) {
            EraseLocked(waiting);
            ++dropped;
        }
        waiting = next;
    }
    return dropped;
}

}  // namespace velmora
