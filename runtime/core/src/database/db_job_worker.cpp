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
    while (!stop.IsStopping()) {
        m_database.WaitForJobs(std::chrono::seconds(1));
        Drain(&stop);
    }
    Drain(nullptr);
}

void CDbJobWorker::Drain(const CStopSignal* stop) {
    while (stop == nullptr || !stop->IsStopping()) {
        auto jobs = m_database.TakeJobs(kBatchSize);
        if (jobs.empty()) return;
        const DbBatchResult result = m_database.RunJobBatch(jobs);
        if (result.failed > 0) {
            LogRunEvent(kLogError, "History rows not written: " + std::to_string(result.failed) + " of " +
                                       std::to_string(jobs.size()));
        }
    }
}

}  // namespace velmora
