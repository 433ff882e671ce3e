/*
 * Hands log records from the threads that log to the one that shows them. The lock covers only the
 * pending list and the closed flag; the shown records are used without it, so they belong to one
 * thread.
 */
#include "log_staging.h"

#include "common/run_log.h"

namespace velmora {

void CLogStaging::AddEntry(int level, std::string_view text) {
    if (m_errorsOnly && level != kLogError) return;
    LogRecord record{std::string(text), std::chrono::system_clock::now(), level};
    std::lock_guard guard(m_lock);
    if (m_closed) return;
    if (m_pending.size() == kMaxShown) m_pending.pop_front();
    m_pending.push_back(std::move(record));
}

void CLogStaging::Close() {
    std::lock_guard guard(m_lock);
    m_closed = true;
    m_pending.clear();
}

std::size_t CLogStaging::MoveStaged() {
    std::deque<LogRecord> arrived;
    {
        std::lock_guard guard(m_lock);
        // Swapping keeps the lock short: loggers do not wait while the records move into the shown
        // list.
        arrived.swap(m_pending);
    }
    for (LogRecord& record : arrived) {
        if (m_shown.size() == kMaxShown) m_shown.pop_front();
        m_shown.push_back(std::move(record));
    }
    return arrived.size();
}

}  // namespace velmora
