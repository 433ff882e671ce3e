// The database worker: order, transactions, cap, flush on stop, failures, a killed writer.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "database/db_job_worker.h"
#include "database/db_jobs.h"
#include "database/database_schema.h"
#include "database/sqlite_access.h"
#include "db_test_support.h"
#include "support/wait_until.h"

namespace velmora {
namespace {

using testing::DbFolder;
using testing::kTestKey;
using testing::LogCatcher;
using testing::RunSqlcipher;
using testing::WaitUntil;

// The number is both in the name and, as text, the whole Value, so a query can cast Value back and
// tell which rows were stored and in what order.
std::unique_ptr<CDbJob> Row(int number) {
    return std::make_unique<CHistoryInsertJob>(
        HistorySample{"Tag" + std::to_string(number), 5, std::to_string(number), 192, "2024-03-05 08:30:00"});
}

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, CreateHistoryDatabase(folder.File("DataLog.db"), kTestKey)); }

    std::string Query(const std::string& sql) { return RunSqlcipher(folder.File("DataLog.db"), kTestKey, sql); }

    DbFolder folder;
};

TEST_F(WorkerTest, WritesOldestFirstAndFlushesOnStop) {
    CSqliteAccess db(folder.Path(), [] { return std::string(kTestKey); });
    CDbJobWorker worker(db);
    ASSERT_TRUE(worker.Start());
    for (int i = 0; i < 2000; ++i) db.QueueJob(Row(i));
    worker.Stop();
    EXPECT_EQ(0u, db.QueuedJobCount());
    EXPECT_EQ("2000|0|1999\n", Query("SELECT count(*), min(CAST(Value AS INTEGER)), max(CAST(Value AS INTEGER)) "
                                     "FROM TagList;"));
    // The self-join counts pairs in which the row with the smaller ID holds the larger number. One
    // row stored out of turn gives at least one such pair, so 0 proves the order.
    EXPECT_EQ("0\n", Query("SELECT count(*) FROM TagList a JOIN TagList b ON a.ID < b.ID "
                           "WHERE CAST(a.Value AS INTEGER) > CAST(b.Value AS INTEGER);"))
        << "rows land in the order they were queued";
}

TEST_F(WorkerTest, CapDropsTheOldestWithALogLine) {
    LogCatcher log;
    // The last argument caps the queue at 10. No worker runs yet, so nothing drains: of the rows 0
    // to 24, the 15 oldest (0 to 14) are dropped and 15 to 24 stay.
    CSqliteAccess db(folder.Path(), [] { return std::string(kTestKey); }, 10);
    for (int i = 0; i < 25; ++i) db.QueueJob(Row(i));
    EXPECT_EQ(10u, db.QueuedJobCount());
    EXPECT_TRUE(log.Contains("History queue full"));
    CDbJobWorker worker(db);
    ASSERT_TRUE(worker.Start());
    worker.Stop();
    EXPECT_EQ("10|15|24\n", Query("SELECT count(*), min(CAST(Value AS INTEGER)), max(CAST(Value AS INTEGER)) "
                                  "FROM TagList;"));
    EXPECT_TRUE(log.Contains("15 oldest rows dropped"));
}

TEST_F(WorkerTest, FailedWritesAreLoggedNotCounted) {
    LogCatcher log;
    // The file was made with kTestKey, so no row can be written with this key, yet Stop must still
    // return and report the loss.
    CSqliteAccess db(folder.Path(), [] { return std::string("wrongkey"); });
    CDbJobWorker worker(db);
    ASSERT_TRUE(worker.Start());
    for (int i = 0; i < 3; ++i) db.QueueJob(Row(i));
    worker.Stop();
    EXPECT_TRUE(log.Contains("History rows not written: 3 of 3"));
    EXPECT_EQ("0\n", Query("SELECT count(*) FROM TagList;"));
}

TEST_F(WorkerTest, RowsQueuedWhileRunningAreWrittenPromptly) {
    CSqliteAccess db(folder.Path(), [] { return std::string(kTestKey); });
    CDbJobWorker worker(db);
    ASSERT_TRUE(worker.Start());
    db.QueueJob(Row(1));
    std::string count;
    // The assignment inside the condition keeps the last count for the check below. Stop comes
    // only after that check, so the row cannot have arrived through the flush on stop.
    WaitUntil([&] { return (count = Query("SELECT count(*) FROM TagList;")) == "1\n"; }, std::chrono::seconds(10));
    EXPECT_EQ("1\n", count);
    worker.Stop();
}

// A writer process killed in the middle of a stream of rows leaves a sound file.
TEST_F(WorkerTest, KilledWriterLeavesIntactDatabase) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves its loop, so it never runs the fixture's destructor, which would
    // delete the folder the parent is still reading.
    if (child == 0) {
        CSqliteAccess db(folder.Path(), [] { return std::string(kTestKey); });
        CDbJobWorker worker(db);
        worker.Start();
        for (int i = 0;; ++i) {
            db.QueueJob(Row(i));
            if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    long rows = 0;
    WaitUntil([&] { return (rows = std::atol(Query("SELECT count(*) FROM TagList;").c_str())) >= 2000; },
              std::chrono::seconds(20));
    // SIGKILL cannot be caught, so the child gets no chance to flush or close the database.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_GE(rows, 2000);
    EXPECT_EQ("ok\n", Query("PRAGMA integrity_check;"));
    // Rows the tool saw before the kill were already committed and must survive. More may have
    // been committed between that count and the kill, hence "at least".
    EXPECT_GE(std::atol(Query("SELECT count(*) FROM TagList;").c_str()), rows);
}

}  // namespace
}  // namespace velmora
