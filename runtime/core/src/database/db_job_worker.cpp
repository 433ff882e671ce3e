/*
 * Runs one background loop that waits for the job event, builds the index if asked, writes queued
 * rows in batches and then spends a time slice on leftover deletes. A stop ends the loop, after
 * which a last pass empties the queue without looking at the stop signal. Batch results feed a
 * count of unwritten rows that spans batches and is reported on recovery or at the end.
 */
#include "database/db_job_worker.h"

#include <string>

#include "common/run_log.h"
#include "database/db_jobs.h"
#include "database/sqlite_access.h"

namespace velmora {

bool CDbJobWorker::Start() {
    return m_thread.Start([this](CStopSignal& stop) { Loop(stop); }, [this] { m_database.WakeJobWaiters(); });
}

void CDbJobWorker::Stop() { m_thread.Stop(); }

void CDbJobWorker::Loop(CStopSignal& stop) {
    bool deletesLeft = false;
    while (!stop.IsStopping()) {
        // No wait while deletes remain: slices follow one another, with newly queued rows written
        // in between.
        if (!deletesLeft) m_database.WaitForJobs(std::chrono::seconds(1));
        if (m_database.TakeIndexRequest()) m_database.IndexHistory();
        Drain(&stop);
        deletesLeft = m_database.ContinueHistoryDeletes(kDeleteSlice);
    }
    Drain(nullptr);
    if (m_database.HasHistoryDeletes()) LogRunEvent(kLogError, "History deletes left unfinished at the end");
    if (m_unwrittenRows > 0) {
        LogRunEvent(kLogError, "History rows not written since writes failed: " + std::to_string(m_unwrittenRows));
        m_unwrittenRows = 0;
    }
}

void CDbJobWorker::Drain(const CStopSignal* stop) {
    while (stop == nullptr || !stop->IsStopping()) {
        auto jobs = m_database.TakeJobs(kBatchSize);
        if (jobs.empty()) return;
        NoteBatch(m_database.RunJobBatch(jobs), jobs.size());
    }
}

void CDbJobWorker::NoteBatch(const DbBatchResult& result, size_t count) {
    if (result.failed > 0) {
        // The first failed batch of a run of failures is logged; the rest are counted.
        if (m_unwrittenRows == 0) {
            LogRunEvent(kLogError, "History rows not written: " + std::to_string(result.failed) + " of " +
                                       std::to_string(count));
        }
        // With failed batches of 500 and 500, the first is logged, the second only counted, and
        // the next clean batch reports 1000.
        m_unwrittenRows += result.failed;
    } else if (m_unwrittenRows > 0) {
        LogRunEvent(kLogInfo, "History rows are written again; " + std::to_string(m_unwrittenRows) +
                                  " rows were not written");
        m_unwrittenRows = 0;
    }
}

}  // namespace velmora
