// The job list and the transaction in which the worker runs a batch.
#include <sqlite3.h>

#include <string>

#include "common/run_log.h"
#include "database/db_jobs.h"
#include "database/sqlite_access.h"

namespace velmora {

void CSqliteAccess::QueueJob(std::unique_ptr<CDbJob> job) {
    if (!job) return;
    bool firstDrop = false;
    {
        std::lock_guard lock(m_jobLock);
        m_jobs.push_back(std::move(job));
        if (m_jobs.size() > m_jobCap) {
            // With a cap of 10000, the 10001st row makes the excess 1 and the row at the front
            // goes.
            const size_t excess = m_jobs.size() - m_jobCap;
            m_jobs.erase(m_jobs.begin(), m_jobs.begin() + static_cast<std::ptrdiff_t>(excess));
            // True for the first drop since TakeJobs last reset the count, so a full queue logs
            // one line instead of one per row. Logging waits until the lock is released.
            firstDrop = m_droppedJobs == 0;
            m_droppedJobs += excess;
        }
    }
    if (firstDrop) {
        LogRunEvent(kLogError, "History queue full (" + std::to_string(m_jobCap) + " rows): dropping the oldest rows");
    }
    m_jobEvent.Set();
}

std::vector<std::unique_ptr<CDbJob>> CSqliteAccess::TakeJobs(size_t maxCount) {
    std::vector<std::unique_ptr<CDbJob>> taken;
    size_t dropped = 0;
    {
        std::lock_guard lock(m_jobLock);
        const size_t count = std::min(maxCount, m_jobs.size());
        taken.reserve(count);
        for (size_t i = 0; i < count; ++i) taken.push_back(std::move(m_jobs[i]));
        m_jobs.erase(m_jobs.begin(), m_jobs.begin() + static_cast<std::ptrdiff_t>(count));
        // Takes the drop count and resets it under the same lock as the jobs, so no drop is
        // reported twice or lost.
        std::swap(dropped, m_droppedJobs);
    }
    if (dropped > 0) LogRunEvent(kLogError, "History queue full: " + std::to_string(dropped) + " oldest rows dropped");
    return taken;
}

size_t CSqliteAccess::QueuedJobCount() {
    std::lock_guard lock(m_jobLock);
    return m_jobs.size();
}

bool CSqliteAccess::WaitForJobs(std::chrono::milliseconds timeout) { return m_jobEvent.WaitFor(timeout); }

void CSqliteAccess::WakeJobWaiters() { m_jobEvent.Set(); }

DbBatchResult CSqliteAccess::RunJobBatch(std::vector<std::unique_ptr<CDbJob>>& jobs) {
    DbBatchResult result;
    if (jobs.empty()) return result;
    // Held from BEGIN to COMMIT so that no other thread's statement joins the transaction; the
    // jobs take it again on this thread, which the recursive lock allows.
    std::lock_guard lock(SlotOf(kHistoryAlias).lock);
    if (!OpenDatabase(kHistoryAlias, kHistoryFile) || Exec(kHistoryAlias, "BEGIN") != SQLITE_OK) {
        result.failed = jobs.size();
        return result;
    }
    for (auto& job : jobs) {
        // A failed row does not stop the batch; the others are still committed.
        if (job->Execute(*this)) ++result.written; else ++result.failed;
    }
    if (Exec(kHistoryAlias, "COMMIT") != SQLITE_OK) {
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. The
        // counts follow: 498 written and 2 failed become 0 and 500.
        Exec(kHistoryAlias, "ROLLBACK");
        result.failed = jobs.size();
        result.written = 0;
    }
    return result;
}

bool CHistoryInsertJob::Execute(CSqliteAccess& database) {
    static const std::string kInsert =
        "INSERT INTO TagList (Name, DataType, Value, OPCQuality, OPCTimeStamp) VALUES (?, ?, ?, ?, ?)";
    // The values stand in the order of the column list above. Within a batch this runs on the
    // connection where RunJobBatch began the transaction, so the row becomes permanent only with
    // its COMMIT.
    return database.ExecHistorySql(kInsert, {m_sample.name, static_cast<long long>(m_sample.dataType),
                                             m_sample.valueText, static_cast<long long>(m_sample.quality),
                                             m_sample.timeStamp}) == 1;
}

}  // namespace velmora
