// The history lock is waited for only until the caller's deadline; the index is
// built when asked for at start, not by a query; missing files are made keyed.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "common/event.h"
#include "database/database_schema.h"
#include "database/db_job_worker.h"
#include "database/db_jobs.h"
#include "database/sqlite_access.h"
#include "db_test_support.h"
#include "support/wait_until.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::DbFolder;
using testing::kTestKey;
using testing::LogCatcher;
using testing::RunSqlcipher;

constexpr auto kNeverReached = 30s;  // a wait that ends only on the old code's path

// A job of a script's history batch that holds the batch (and the history lock) until released.
class CHeldJob final : public CDbJob {
public:
    // Only references are kept, so both events must outlive the batch that runs this job.
    CHeldJob(CEvent& entered, CEvent& release) : m_entered(entered), m_release(release) {}
    DbJobKind Kind() const override { return DbJobKind::HistoryInsert; }
    // Entry is signalled before blocking, so a test that has seen the first event knows the batch
    // is under way. Returning true makes the batch count this job as written.
    bool Execute(CSqliteAccess&) override {
        m_entered.Set();
        m_release.WaitFor(kNeverReached);
        return true;
    }

private:
    CEvent& m_entered;
    CEvent& m_release;
};

class HistoryDeadlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, CreateHistoryDatabase(folder.File("DataLog.db"), kTestKey));
        ASSERT_EQ(1, db.ExecHistorySql("INSERT INTO TagList (Name, DataType, Value, OPCQuality, OPCTimeStamp) "
                                       "VALUES ('Flow', 6, '1.5', 192, '2024-01-01 10:00:00')",
                                       {}));
    }
    // Passes no deadline, so call it only when nothing holds the history lock for long.
    size_t FlowRows() {
        std::vector<CHistoryRow> rows;
        db.QueryHistory("SELECT * FROM TagList WHERE Name = 'Flow'", {}, rows);
        return rows.size();
    }
    std::string Query(const std::string& sql) { return RunSqlcipher(folder.File("DataLog.db"), kTestKey, sql); }

    // The folder is declared before the access object because its path is needed to build that
    // object, and because members are destroyed in reverse order: the database object goes first,
    // then the files are removed.
    DbFolder folder;
    CSqliteAccess db{folder.Path(), [] { return std::string(kTestKey); }};
};

struct HeldLockCase {
    const char* name;
    // The call's result while the lock is held elsewhere, and once it is free.
    std::function<bool(CSqliteAccess&, CSqliteAccess::Deadline)> call;
};

// The order matters for the second loop of the test below, where the calls succeed: the query
// needs the one Flow row that the delete then removes.
const HeldLockCase kHeldLockCases[] = {
    {"query",
     [](CSqliteAccess& db, CSqliteAccess::Deadline deadline) {
         std::vector<CHistoryRow> rows;
         return db.QueryHistory("SELECT * FROM TagList WHERE Name = ?", {std::string("Flow")}, rows, deadline) &&
                rows.size() == 1;
     }},
    {"delete",
     [](CSqliteAccess& db, CSqliteAccess::Deadline deadline) {
         return db.ExecHistorySql("DELETE FROM TagList WHERE Name = ?", {std::string("Flow")}, deadline) == 1;
     }},
};

TEST_F(HistoryDeadlineTest, AWaitForTheHeldHistoryLockEndsAtTheDeadline) {
    for (const HeldLockCase& c : kHeldLockCases) {
        SCOPED_TRACE(c.name);
        CEvent entered;
        CEvent release;
        auto batch = std::async(std::launch::async, [&] {
            std::vector<std::unique_ptr<CDbJob>> jobs;
            jobs.push_back(std::make_unique<CHeldJob>(entered, release));
            return db.RunJobBatch(jobs).written;
        });
        // Without this wait the timed call could start before the batch has the lock and would
        // then succeed.
        ASSERT_TRUE(entered.WaitFor(kNeverReached));
        auto waiting = std::async(std::launch::async, [&] { return c.call(db, std::chrono::steady_clock::now() + 200ms); });
        // The outcome is stored before the lock is released, since afterwards a call that had
        // overstayed its deadline would also be finished.
        const bool endedWhileHeld = waiting.wait_for(kNeverReached) == std::future_status::ready;
        release.Set();
        EXPECT_TRUE(endedWhileHeld) << "the call waited for the lock past its deadline";
        EXPECT_FALSE(waiting.get());
        EXPECT_EQ(batch.get(), 1u);
        // The batch has been collected by now, so this query finds the lock free. A delete that
        // ran late in spite of its false answer would show here as 0 rows.
        EXPECT_EQ(FlowRows(), 1u) << "nothing was deleted";
    }
    // With the lock free, the same calls run.
    for (const HeldLockCase& c : kHeldLockCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.call(db, std::chrono::steady_clock::now() + kNeverReached));
    }
}

TEST_F(HistoryDeadlineTest, TheIndexIsBuiltWhenAskedForAndLoggedOnce) {
    const std::string indexCount = "SELECT count(*) FROM sqlite_master WHERE name = 'TagListNameTime';";
    // A new history file comes with the index, so it is dropped to get the state under test. The
    // answer 1 means the statement succeeded and is no row count, as a DROP changes no rows.
    ASSERT_EQ(1, db.ExecHistorySql("DROP INDEX TagListNameTime", {}));
    LogCatcher log;
    std::vector<CHistoryRow> rows;
    db.QueryHistory("SELECT * FROM TagList", {}, rows);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ("0\n", Query(indexCount)) << "a query builds no index under the lock";

    db.IndexHistory();
    EXPECT_EQ("1\n", Query(indexCount));
    EXPECT_TRUE(log.Contains("Building the history index of DataLog.db"));
    EXPECT_TRUE(log.Contains("History index built in "));
    // The second call must leave the number of log lines as it is, which shows that it found the
    // index and announced nothing.
    const size_t lines = log.Lines().size();
    db.IndexHistory();
    EXPECT_EQ(log.Lines().size(), lines) << "an index already there is not logged";
}

TEST_F(HistoryDeadlineTest, TheIndexAskedForLaterIsBuiltByTheWorkerAndHistoryWaitsForIt) {
    ASSERT_EQ(1, db.ExecHistorySql("DROP INDEX TagListNameTime", {}));
    LogCatcher log;
    db.IndexHistoryLater();
    // No worker exists yet, so nothing can have built the index and this check cannot race with
    // it.
    EXPECT_FALSE(db.HistoryReady());
    CDbJobWorker worker(db);
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(testing::WaitUntil([&] { return db.HistoryReady(); }, kNeverReached));
    EXPECT_EQ("1\n", Query("SELECT count(*) FROM sqlite_master WHERE name = 'TagListNameTime';"));
    EXPECT_TRUE(log.Contains("History index built in "));
}

// Rows one a second from 2024-02-01 00:00:00, in one statement.
void AddRows(CSqliteAccess& db, const std::string& name, int count) {
    // The recursion yields i from 0 to count - 1, and i becomes the seconds added to the start. A
    // count of 3 gives 0, 1 and 2, so times 00:00:00 to 00:00:02. The count is bound first, then
    // the name.
    ASSERT_EQ(1, db.ExecHistorySql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                                   "INSERT INTO TagList (Name, DataType, Value, OPCQuality, OPCTimeStamp) SELECT ?, 6, "
                                   "'v', 192, datetime('2024-02-01 00:00:00', '+' || i || ' seconds') FROM n",
                                   {static_cast<long long>(count), name}));
}

TEST_F(HistoryDeadlineTest, ADeletePastItsDeadlineGoesOnInTheWorkerUntilDone) {
    constexpr int kRows = 20000;
    struct Case {
        const char* condition;
        SqlParams params;
        // Number of the 20000 rows that the condition spares. The last row is 19999 seconds after
        // midnight, 05:33:19. A span from 00:00:05 to 05:33:14, both ends included, takes 19990
        // rows and leaves 10.
        std::size_t left;
    };
    const Case cases[] = {
        {"Name = ?", {std::string("Many")}, 0},
        // The first 5 and the last 5 rows lie outside the span.
        {"Name = ? AND OPCTimeStamp >= ? AND OPCTimeStamp <= ?",
         {std::string("Many"), std::string("2024-02-01 00:00:05"), std::string("2024-02-01 05:33:14")}, 10},
    };
    const auto rowsOf = [&](const std::string& name) {
        return Query("SELECT count(*) FROM TagList WHERE Name = '" + name + "';");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        AddRows(db, "Many", kRows);
        // A deadline already passed: at most a batch runs before the answer.
        EXPECT_EQ(db.DeleteHistory(c.condition, c.params, std::chrono::steady_clock::now()),
                  CSqliteAccess::DeleteOutcome::kGoesOn);
        // What is left of the delete must be on record before any worker exists, as the worker
        // made below finds its work there.
        EXPECT_TRUE(db.HasHistoryDeletes());
        // Rows stored after the request are not the request's.
        AddRows(db, "Many", 3);
        {
            // The inner scope destroys the worker before the rows are counted and the next case
            // begins.
            CDbJobWorker worker(db);
            ASSERT_TRUE(worker.Start());
            EXPECT_TRUE(testing::WaitUntil([&] { return !db.HasHistoryDeletes(); }, kNeverReached));
        }
        // In the first case the 3 later rows match the condition too, so they survive only if the
        // delete stops at the rows present when it was requested. The counts expected are 3 and
        // 13.
        EXPECT_EQ(rowsOf("Many"), std::to_string(c.left + 3) + "\n");
        EXPECT_EQ(rowsOf("Flow"), "1\n") << "another tag's rows";
        // Clears the survivors so that the next case again starts from exactly kRows rows of this
        // name.
        ASSERT_EQ(1, db.ExecHistorySql("DELETE FROM TagList WHERE Name = 'Many'", {}));
    }
    // A small delete is done within its deadline.
    AddRows(db, "Few", 10);
    // Ten rows with a far deadline take the other path: the answer is kDone and no work is left
    // behind for a worker.
    EXPECT_EQ(db.DeleteHistory("Name = ?", {std::string("Few")}, std::chrono::steady_clock::now() + kNeverReached),
              CSqliteAccess::DeleteOutcome::kDone);
    EXPECT_EQ(rowsOf("Few"), "0\n");
    EXPECT_FALSE(db.HasHistoryDeletes());
}

// Reads 15 bytes, the length of the text "SQLite format 3" that opens an unencrypted database; the
// zero byte ending that header is left out. If the file is shorter, the rest of the result stays
// zero bytes.
std::string FileStart(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string start(15, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    return start;
}

// Masks off the file type bits and keeps the permissions. A failed stat gives 0, which cannot pass
// for the expected 0600.
mode_t Mode(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(MissingDatabases, AreCreatedEmptyKeyedAndOwnerOnlyWhileAnExistingOneKeepsItsRows) {
    constexpr const char* kKey = "folder-key-7";
    DbFolder folder;
    ASSERT_EQ(0, CreateHistoryDatabase(folder.File("DataLog.db"), kKey));
    ASSERT_EQ("", RunSqlcipher(folder.File("DataLog.db"), kKey,
                               "INSERT INTO TagList (Name, DataType, Value, OPCQuality, OPCTimeStamp) "
                               "VALUES ('Kept', 6, '1', 192, '2024-01-01 10:00:00');"));
    CSqliteAccess db(folder.Path(), [] { return std::string(kKey); });
    LogCatcher log;
    db.CreateMissingFiles();
    EXPECT_EQ("1\n", RunSqlcipher(folder.File("DataLog.db"), kKey, "SELECT count(*) FROM TagList;"));
    EXPECT_EQ("0\n", RunSqlcipher(folder.File("Users.dat"), kKey, "SELECT count(*) FROM USERID;"));
    EXPECT_NE(FileStart(folder.File("Users.dat")), "SQLite format 3") << "the file is keyed";
    EXPECT_EQ(Mode(folder.File("Users.dat")), 0600u);
    // A single line means that only the user database was created: the history file was there
    // already and is not reported.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Created the empty database " + folder.File("Users.dat").string()));

    // The same access object must notice that the file has gone since its last call and make it
    // anew. The two statements print a line each: 0 rows, then 1 index.
    std::filesystem::remove(folder.File("DataLog.db"));
    db.CreateMissingFiles();
    EXPECT_EQ("0\n1\n", RunSqlcipher(folder.File("DataLog.db"), kKey,
                                     "SELECT count(*) FROM TagList; SELECT count(*) FROM sqlite_master WHERE name = "
                                     "'TagListNameTime';"));
    EXPECT_NE(FileStart(folder.File("DataLog.db")), "SQLite format 3");
    EXPECT_EQ(Mode(folder.File("DataLog.db")), 0600u);
    EXPECT_TRUE(log.Contains("Created the empty database " + folder.File("DataLog.db").string()));
}

}  // namespace
}  // namespace velmora
