/*
 * Installs two SQLite callbacks for the object's lifetime, one polled while a statement runs and
 * one called when another connection holds a lock, both measured against the same steady-clock
 * deadline. Without a deadline neither is touched.
 */
#include "database/statement_deadline.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace velmora {
namespace {

constexpr int kStepsBetweenChecks = 1000;
constexpr std::chrono::milliseconds kLockRetry{10};

}  // namespace

CStatementDeadline::CStatementDeadline(sqlite3* db, CSqliteAccess::Deadline deadline)
    : m_db(db), m_deadline(deadline) {
    if (m_deadline == CSqliteAccess::kNoDeadline) return;
    sqlite3_progress_handler(m_db, kStepsBetweenChecks, &Passed, this);
    sqlite3_busy_handler(m_db, &WaitForLock, this);
}

CStatementDeadline::~CStatementDeadline() {
    if (m_deadline == CSqliteAccess::kNoDeadline) return;
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    // Setting a timeout replaces the busy handler that points at this object, since a connection
    // holds only one.
    sqlite3_busy_timeout(m_db, CSqliteAccess::kBusyTimeoutMs);
}

int CStatementDeadline::Passed(void* self) {
    return std::chrono::steady_clock::now() >= static_cast<CStatementDeadline*>(self)->m_deadline ? 1 : 0;
}

int CStatementDeadline::WaitForLock(void* self, int attempts) {
    const auto* deadline = static_cast<CStatementDeadline*>(self);
    const auto now = std::chrono::steady_clock::now();
    // Returning 0 gives up the wait. Each earlier attempt counts as 10 ms, so 7 attempts count as
    // 70 ms; the sleep is cut to the time left, so with 4 ms remaining it asks for 4 ms.
    if (now >= deadline->m_deadline || attempts * kLockRetry.count() >= CSqliteAccess::kBusyTimeoutMs) return 0;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kLockRetry, deadline->m_deadline - now));
    return 1;
}

}  // namespace velmora
