#pragma once
// Takes queued database jobs oldest first and writes them in transactions;
// a stop writes what is still queued before the thread ends. Between jobs it
// builds the history index when asked and goes on with history deletes left
// over, a slice at a time.
#include <chrono>
#include <cstddef>

#include "common/stoppable_thread.h"

namespace velmora {

class CSqliteAccess;
struct DbBatchResult;

class CDbJobWorker {
public:
    static constexpr size_t kBatchSize = 500;
    static constexpr std::chrono::milliseconds kDeleteSlice{200};

    explicit CDbJobWorker(CSqliteAccess& database) : m_database(database) {}
    ~CDbJobWorker() { Stop(); }
    CDbJobWorker(const CDbJobWorker&) = delete;
    CDbJobWorker& operator=(const CDbJobWorker&) = delete;

    bool Start();
    void Stop();

private:
    void Loop(CStopSignal& stop);
    // Writes batches until the list is empty (or a stop comes, when not flushing).
    void Drain(const CStopSignal* stop);
    // Logs the first failed batch of a run of failures, and the count when writes work again.
    void NoteBatch(const DbBatchResult& result, size_t count);

    CSqliteAccess& m_database;
    size_t m_unwrittenRows = 0;  // rows failed since the last logged failure; worker thread only
    CStoppableThread m_thread;
};

}  // namespace velmora
