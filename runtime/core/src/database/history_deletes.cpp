// History deletes of any size: batches that each commit, the rest left to the
// job worker, and the index built there while history requests wait.
#include <sqlite3.h>

#include <string>
#include <utility>

#include "common/run_log.h"
#include "database/sqlite_access.h"
#include "database/statement_deadline.h"

namespace velmora {
namespace {

// Small enough that a batch ends well within the shortest history deadline.
constexpr int kDeleteBatchRows = 1000;

}  // namespace

// The caller holds the history lock, so the connection stays valid while the deadline guard refers
// to it. The count stays 0 unless the statement reached SQLITE_DONE, so the code must be read
// before the count.
int CSqliteAccess::RunDeleteBatch(const PendingDelete& pending, Deadline deadline, int& deleted) {
    deleted = 0;
    if (!OpenDatabase(kHistoryAlias, kHistoryFile)) return SQLITE_CANTOPEN;
    sqlite3* db = Hold(kHistoryAlias).connection->db;
    const CStatementDeadline stop(db, deadline);
    const int rc = RunStatement(kHistoryAlias, pending.batch, pending.params, {});
    if (rc == SQLITE_DONE) deleted = sqlite3_changes(db);
    return rc;
}

CSqliteAccess::DeleteOutcome CSqliteAccess::DeleteHistory(const std::string& condition, const SqlParams& params,
                                                          Deadline deadline) {
    const auto lock = LockUntil(kHistoryAlias, deadline);
    if (!lock.owns_lock() || !OpenDatabase(kHistoryAlias, kHistoryFile)) return DeleteOutcome::kFailed;
    // Rows added after the request are not the client's to delete.
    long long last = 0;
    bool found = false;
    const int rc = RunStatement(kHistoryAlias, "SELECT max(rowid) FROM TagList", {}, [&] {
        sqlite3_stmt* statement = Hold(kHistoryAlias).connection->statement;
        // max(rowid) gives one row even for an empty table, holding NULL; the type check tells
        // that from a real rowid.
        found = sqlite3_column_type(statement, 0) != SQLITE_NULL;
        last = sqlite3_column_int64(statement, 0);
    });
    if (rc != SQLITE_DONE) return DeleteOutcome::kFailed;
    if (!found) return DeleteOutcome::kDone;
    // The brackets around the condition matter: in "a OR b AND rowid <= ?" the AND would bind
    // first and rows matching a would escape the bound. The rowid mark comes last in the text, so
    // its value is appended after the condition's own parameters.
    PendingDelete pending{"DELETE FROM TagList WHERE rowid IN (SELECT rowid FROM TagList WHERE (" + condition +
                              ") AND rowid <= ? LIMIT " + std::to_string(kDeleteBatchRows) + ")",
                          params};
    pending.params.emplace_back(last);
    for (;;) {
        int deleted = 0;
        const int batch = RunDeleteBatch(pending, deadline, deleted);
        // A batch below the limit proves nothing is left: 2500 matches run as 1000, 1000 and 500,
        // and 2000 need a third batch that deletes 0.
        if (batch == SQLITE_DONE && deleted < kDeleteBatchRows) return DeleteOutcome::kDone;
        // An interrupted or busy batch is not a failure; the same statement is handed to the
        // worker.
        if (batch != SQLITE_DONE && batch != SQLITE_INTERRUPT && batch != SQLITE_BUSY) return DeleteOutcome::kFailed;
        if (std::chrono::steady_clock::now() >= deadline || batch != SQLITE_DONE) break;
    }
    {
        std::lock_guard jobs(m_jobLock);
        m_pendingDeletes.push_back(std::move(pending));
    }
    m_jobEvent.Set();
    return DeleteOutcome::kGoesOn;
}

bool CSqliteAccess::ContinueHistoryDeletes(std::chrono::milliseconds slice) {
    const Deadline end = std::chrono::steady_clock::now() + slice;
    for (;;) {
        PendingDelete pending;
        {
            std::lock_guard jobs(m_jobLock);
            if (m_pendingDeletes.empty()) return false;
            // Copied, and left at the front until finished, so HasHistoryDeletes stays true during
            // the batch and a busy one is tried again.
            pending = m_pendingDeletes.front();
        }
        int deleted = 0;
        int rc = SQLITE_OK;
        {
            // Held for one batch only, which lets waiting history requests in between batches.
            std::lock_guard lock(SlotOf(kHistoryAlias).lock);
            rc = RunDeleteBatch(pending, kNoDeadline, deleted);
        }
        const bool finished = rc == SQLITE_DONE && deleted < kDeleteBatchRows;
        const bool failed = rc != SQLITE_DONE && rc != SQLITE_BUSY;
        if (failed) LogRunEvent(kLogError, std::string("A history delete stopped: ") + sqlite3_errstr(rc));
        if (finished || failed) {
            std::lock_guard jobs(m_jobLock);
            m_pendingDeletes.pop_front();
        }
        // Checked after the batch, so even a slice of zero makes some progress.
        if (std::chrono::steady_clock::now() >= end) return HasHistoryDeletes();
    }
}

bool CSqliteAccess::HasHistoryDeletes() {
    std::lock_guard jobs(m_jobLock);
    return !m_pendingDeletes.empty();
}

void CSqliteAccess::IndexHistoryLater() {
    {
        std::lock_guard jobs(m_jobLock);
        // Both flags change under one lock. If the worker could see the request first, it might
        // finish and set m_historyReady before this cleared it, leaving history busy.
        m_indexWanted = true;
        m_historyReady = false;
    }
    m_jobEvent.Set();
}

bool CSqliteAccess::TakeIndexRequest() {
    std::lock_guard jobs(m_jobLock);
    // Reads and clears in one step, so one request leads to one build.
    return std::exchange(m_indexWanted, false);
}

}  // namespace velmora
