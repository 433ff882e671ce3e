// History rows and users through CSqliteAccess, checked with the sqlcipher tool.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "database/db_jobs.h"
#include "database/database_schema.h"
#include "database/sqlite_access.h"
#include "db_test_support.h"
#include "support/sqlcipher_tool.h"
#include "support/wait_until.h"

namespace velmora {
namespace {

using testing::DbFolder;
using testing::kTestKey;
using testing::LogCatcher;
using testing::RunSqlcipher;

// Parameters are bound in the order name, from, to, limit. Times are compared as text, which works
// because the year comes first: "2024-01-01" sorts before "2024-03-05 08:30:00".
constexpr const char* kSelectByName =
    "SELECT * FROM TagList WHERE Name = ? AND OPCTimeStamp >= ? AND OPCTimeStamp <= ? LIMIT ?";

// Samples share one time and quality, so tests tell them apart by name and value. The default type
// 6 is read back as "Float".
HistorySample Sample(std::string name, std::string value, int type = 6) {
    return HistorySample{std::move(name), type, std::move(value), 192, "2024-03-05 08:30:00"};
}

// Creates no database file, so each test decides which files exist, under which key and with which
// tables.
class HistoryTest : public ::testing::Test {
protected:
    DbFolder folder;
    CSqliteAccess db{folder.Path(), [] { return std::string(kTestKey); }};
};

TEST_F(HistoryTest, MissingFileGivesNothingAndCreatesNothing) {
    std::vector<CHistoryRow> rows;
    db.QueryHistory("SELECT * FROM TagList", {}, rows);
    EXPECT_TRUE(rows.empty());
    // Here 0 means that the statement did not run. The two path checks at the end show that none
    // of these calls left a new file behind.
    EXPECT_EQ(0, db.ExecHistorySql("DELETE FROM TagList WHERE Name = ?", {std::string("a")}));
    EXPECT_EQ(0, db.ExecUserSql("DELETE FROM USERID", {}));
    CUserList users;
    db.LoadUsers(users);
    EXPECT_TRUE(users.empty());
    EXPECT_FALSE(std::filesystem::exists(db.HistoryPath()));
    EXPECT_FALSE(std::filesystem::exists(db.UserPath()));
}

TEST_F(HistoryTest, CreatedDatabasesAreTheOwnersOnlyWhateverTheUmask) {
    std::ofstream(db.UserPath()) << "";
    std::filesystem::permissions(db.UserPath(), std::filesystem::perms::all);  // an older, open file
    // With a mask of 0 the system removes no permission bits, so the owner-only mode has to come
    // from the creating code. The mask belongs to the whole process and is put back before the
    // first assertion, which could otherwise leave the test early with it still at 0.
    const mode_t oldMask = ::umask(0);
    const int history = CreateHistoryDatabase(db.HistoryPath(), kTestKey);
    const int users = CreateUserDatabase(db.UserPath(), kTestKey);
    ::umask(oldMask);
    ASSERT_EQ(0, history);
    ASSERT_EQ(0, users);
    for (const std::filesystem::path& file : {db.HistoryPath(), db.UserPath()}) {
        const auto perms = std::filesystem::status(file).permissions();
        EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write) << file;
    }
    // The user file existed before as an empty one open to everybody. It must now have its table
    // as well as the narrow permissions.
    EXPECT_EQ("0\n", RunSqlcipher(db.UserPath(), kTestKey, "SELECT count(*) FROM USERID;"));
}

TEST_F(HistoryTest, HostileTextsAreStoredAsData) {
    ASSERT_EQ(0, CreateHistoryDatabase(db.HistoryPath(), kTestKey));
    const std::vector<std::string> texts = {
        "it's", "x'); DROP TABLE TagList; --", "\"double\"", "Robert'); DELETE FROM TagList WHERE ('1'='1",
        "100%_?", "Grüße"};
    // Each text serves as both name and value, and the job is executed directly, without queue or
    // worker, so its result is seen at once.
    for (const std::string& text : texts) EXPECT_TRUE(CHistoryInsertJob(Sample(text, text)).Execute(db));

    EXPECT_EQ(std::to_string(texts.size()) + "\n", RunSqlcipher(db.HistoryPath(), kTestKey,
                                                                 "SELECT count(*) FROM TagList;"));
    // The tool separates columns with a bar and the query sorts by ID, so the expected output is
    // the texts in their order of insertion. A text changed on the way in would break the
    // comparison.
    std::string expected;
    for (const std::string& text : texts) expected += text + "|6|" + text + "|192|2024-03-05 08:30:00\n";
    EXPECT_EQ(expected, RunSqlcipher(db.HistoryPath(), kTestKey,
                                     "SELECT Name, DataType, Value, OPCQuality, OPCTimeStamp FROM TagList ORDER BY ID;"));

    for (const std::string& text : texts) {
        std::vector<CHistoryRow> rows;
        // Reads each text back through a bound parameter. The name is compared with =, so the %
        // and _ in "100%_?" match only themselves and its question mark is no placeholder.
        db.QueryHistory(kSelectByName, {text, std::string("2024-01-01"), std::string("2025-01-01"), 10LL}, rows);
        ASSERT_EQ(1u, rows.size()) << text;
        EXPECT_EQ(text, rows[0].Name);
        EXPECT_EQ(text, rows[0].Value);
        EXPECT_EQ("Float", rows[0].DataType);
        EXPECT_EQ(192, rows[0].Quality);
        EXPECT_EQ("2024-03-05 08:30:00", rows[0].TimeStamp);
    }
}

TEST_F(HistoryTest, RowsReadByPositionAndTypeName) {
    ASSERT_EQ(0, CreateHistoryDatabase(db.HistoryPath(), kTestKey));
    RunSqlcipher(db.HistoryPath(), kTestKey,
                 "INSERT INTO TagList (Name, DataType, Value, OPCQuality, OPCTimeStamp) VALUES "
                 "('t', 2, '7', 0, '2024-03-05 08:00:00'), ('t', 42, NULL, 'bad', NULL);");
    std::vector<CHistoryRow> rows;
    db.QueryHistory("SELECT * FROM TagList ORDER BY ID", {}, rows);
    ASSERT_EQ(2u, rows.size());
    // The stored number 2 comes back as a type name. The second row has a number without a name, a
    // NULL value, text in the integer quality column and a NULL time; it must still be listed,
    // with empty texts and a quality of 0.
    EXPECT_EQ("Word", rows[0].DataType);
    EXPECT_EQ(0, rows[0].Quality);
    // Columns of another type leave their fields empty.
    EXPECT_EQ("", rows[1].DataType);
    EXPECT_EQ("", rows[1].Value);
    EXPECT_EQ(0, rows[1].Quality);
    EXPECT_EQ("", rows[1].TimeStamp);
}

TEST_F(HistoryTest, DeleteBetweenTimesIsBound) {
    ASSERT_EQ(0, CreateHistoryDatabase(db.HistoryPath(), kTestKey));
    // The quote in the name would end a literal if the name were pasted into the SQL.
    for (const char* time : {"2024-03-05 08:00:00", "2024-03-05 09:00:00", "2024-03-05 10:00:00"}) {
        HistorySample sample = Sample("a'b", "1");
        sample.timeStamp = time;
        ASSERT_TRUE(CHistoryInsertJob(sample).Execute(db));
    }
    // Both bounds are inclusive, so a span from 08:30 to 10:00 takes the rows of 09:00 and 10:00
    // and leaves 08:00. Two rows go but the answer is 1: it reports success and not how many rows
    // changed.
    EXPECT_EQ(1, db.ExecHistorySql("DELETE FROM TagList WHERE Name = ? AND OPCTimeStamp >= ? AND OPCTimeStamp <= ?",
                                   {std::string("a'b"), std::string("2024-03-05 08:30:00"),
                                    std::string("2024-03-05 10:00:00")}));
    EXPECT_EQ("2024-03-05 08:00:00\n", RunSqlcipher(db.HistoryPath(), kTestKey, "SELECT OPCTimeStamp FROM TagList;"));
    EXPECT_EQ(0, db.ExecHistorySql("DELETE FROM NoSuchTable", {}));
}

TEST_F(HistoryTest, WrongKeyGivesNoRowsAndALogLine) {
    ASSERT_EQ(0, CreateHistoryDatabase(db.HistoryPath(), kTestKey));
    ASSERT_TRUE(CHistoryInsertJob(Sample("t", "1")).Execute(db));
    // Set up before the second access object is used, so the log of its failed open is caught.
    LogCatcher log;
    CSqliteAccess wrong(folder.Path(), [] { return std::string("00000000"); });
    std::vector<CHistoryRow> rows;
    wrong.QueryHistory("SELECT * FROM TagList", {}, rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(CHistoryInsertJob(Sample("t", "2")).Execute(wrong));
    EXPECT_TRUE(log.Contains("DataLog.db")) << "a failed open is logged";
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(std::string::npos, line.find("00000000")) << "the key never reaches the log";
    }
    // Read with the first key: the row stored before is still there and the refused insert added
    // nothing.
    EXPECT_EQ("1\n", RunSqlcipher(db.HistoryPath(), kTestKey, "SELECT count(*) FROM TagList;"));
}

TEST_F(HistoryTest, AFileWithoutTheIndexGetsItWhenIndexed) {
    // The table is made by hand with the tool, because CreateHistoryDatabase would add the index
    // as well.
    RunSqlcipher(db.HistoryPath(), kTestKey,
                 "CREATE TABLE TagList (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, DataType INTEGER, "
                 "Value TEXT, OPCQuality INTEGER, OPCTimeStamp TEXT); INSERT INTO TagList (Name, DataType, Value, "
                 "OPCQuality, OPCTimeStamp) VALUES ('t', 2, '7', 192, '2024-03-05 08:00:00');");
    const std::string plan = "EXPLAIN QUERY PLAN SELECT * FROM TagList WHERE Name = 't' AND OPCTimeStamp >= '2024' "
                             "AND OPCTimeStamp <= '2025';";
    // Checked beforehand so that the later match proves something: the same query must go without
    // an index now and name TagListNameTime in its plan after indexing.
    ASSERT_EQ(std::string::npos, RunSqlcipher(db.HistoryPath(), kTestKey, plan).find("INDEX"));

    db.IndexHistory();
    std::vector<CHistoryRow> rows;
    db.QueryHistory(kSelectByName, {std::string("t"), std::string("2024"), std::string("2025"), 10LL}, rows);
    ASSERT_EQ(1u, rows.size());
    EXPECT_NE(std::string::npos, RunSqlcipher(db.HistoryPath(), kTestKey, plan).find("USING INDEX TagListNameTime"));
    // The row that was there before the index must come through unchanged.
    EXPECT_EQ("t|7\n", RunSqlcipher(db.HistoryPath(), kTestKey, "SELECT Name, Value FROM TagList;"));
}

// Reuses the folder and access object of the history tests and creates only the user database. A
// test that also needs history has to create that file itself.
class UserTest : public HistoryTest {
protected:
    void SetUp() override {
        ASSERT_EQ(0, CreateUserDatabase(db.UserPath(), kTestKey));
        // The names "o" and "o'neil" are a pair: a lookup that cut the name at the quote, or
        // matched by prefix, would find the wrong one or both.
        const std::vector<CUserRecord> users = {
            {"admin", "Secret", "1", "2024-01-01", "08:00:00"},
            {"o'neil", "pw", "0", "", ""},
            {"o", "pw", "0", "", ""},
        };
        for (const CUserRecord& u : users) {
            ASSERT_EQ(1, db.ExecUserSql("INSERT INTO USERID VALUES (?, ?, ?, ?, ?)",
                                        {u.UserName, u.PassWord, u.Purview, u.Date, u.Time}));
        }
    }
};

TEST_F(UserTest, LoadUsersListsEveryRow) {
    CUserList users;
    db.LoadUsers(users);
    // Stops the test on a wrong count, since the checks below index into the list.
    ASSERT_EQ(3u, users.size());
    EXPECT_EQ("admin", users[0].UserName);
    EXPECT_EQ("Secret", users[0].PassWord);
    EXPECT_EQ("08:00:00", users[0].Time);
    EXPECT_EQ("o'neil", users[1].UserName);
    // The user connection is closed after each call.
    EXPECT_EQ(CSqliteAccess::kNoSuchAlias, db.Close(CSqliteAccess::kUserAlias));
}

TEST_F(UserTest, FindUsersMatchesTheNameExactly) {
    struct Case {
        const char* name;
        size_t rows;
    };
    // "Admin" must find nothing because case counts, and the text with OR must be taken as a name
    // that nobody has. "o" must find one row and not "o'neil" as well.
    const Case cases[] = {{"admin", 1}, {"Admin", 0}, {"o'neil", 1}, {"o' OR '1'='1", 0}, {"o", 1}};
    for (const Case& c : cases) {
        CUserList users;
        db.FindUsers(c.name, users);
        ASSERT_EQ(c.rows, users.size()) << c.name;
        if (c.rows == 1) {
            EXPECT_EQ(c.name, users[0].UserName);
        }
    }
}

TEST_F(UserTest, ExecUserSqlCountsChangedRows) {
    // Starts at -1, a value no count can have, so the first check shows that the call really
    // filled it in.
    int changed = -1;
    EXPECT_EQ(1, db.ExecUserSql("UPDATE USERID SET PURVIEW = ? WHERE USERNAME LIKE ?", {"2", "o%"}, &changed));
    EXPECT_EQ(2, changed);
    // Deleting nobody is still a success: the answer is 1 with 0 rows changed. Only a statement
    // that cannot run, like the one on a missing table below, answers 0.
    EXPECT_EQ(1, db.ExecUserSql("DELETE FROM USERID WHERE USERNAME = ?", {"nobody"}, &changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(0, db.ExecUserSql("DELETE FROM NOTABLE", {}, &changed));
    EXPECT_EQ(0, changed);
}

// A history query that would run for minutes.
constexpr const char* kEndlessQuery =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000000000) "
    "SELECT * FROM TagList WHERE ID = (SELECT max(i) FROM n)";

TEST_F(UserTest, ALongHistoryQueryHoldsUpNoUserLookupAndStopsAtItsDeadline) {
    ASSERT_EQ(0, CreateHistoryDatabase(db.HistoryPath(), kTestKey));
    constexpr auto kQueryTime = std::chrono::seconds(5);
    // Fixed before the thread starts, so the query and the timing check at the end measure from
    // the same moment.
    const auto deadline = std::chrono::steady_clock::now() + kQueryTime;
    auto query = std::async(std::launch::async, [&] {
        std::vector<CHistoryRow> rows;
        return db.QueryHistory(kEndlessQuery, {}, rows, deadline);
    });
    // Without this wait the lookup could be over before the query began and would prove nothing.
    // If the assertion fails, the future's destructor still waits for the query, which uses local
    // variables of this test.
    ASSERT_TRUE(testing::WaitUntil([&] { return testing::IsBeingRead(db.HistoryPath(), kTestKey); }, kQueryTime))
        << "the query did not start";
    CUserList users;
    db.FindUsers("admin", users);
    EXPECT_EQ(1u, users.size());
    // A wait of zero seconds only asks for the state: the query must still be running after the
    // lookup has returned, so the two overlapped.
    EXPECT_EQ(std::future_status::timeout, query.wait_for(std::chrono::seconds(0)))
        << "the lookup waited for the query";

    // Blocks until the query gives up. It cannot count that far in 5 seconds, so false here means
    // it was interrupted.
    EXPECT_FALSE(query.get()) << "the deadline stopped the query";
    // Minutes of work stopped within moments of the deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - deadline, std::chrono::seconds(5));
    // The connection serves the next query in full.
    std::vector<CHistoryRow> rows;
    // The table is empty, so success is judged by the answer alone: an interruption left over from
    // the query before would make it false.
    EXPECT_TRUE(db.QueryHistory("SELECT * FROM TagList", {}, rows, std::chrono::steady_clock::now() +
                                                                       std::chrono::seconds(5)));
}

}  // namespace
}  // namespace velmora
