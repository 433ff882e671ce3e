// Named connections: codes, key check, column reading.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "database/database_schema.h"
#include "database/sqlite_access.h"
#include "db_test_support.h"

namespace velmora {
namespace {

using testing::DbFolder;
using testing::kTestKey;

// These tests drive named connections through CSqliteAccess against an encrypted DataLog.db that
// the fixture creates afresh for each test. The usual path is Open under an alias, Prepare, an
// optional Bind, Step, GetColumn and Finalize, with one pending statement per alias. The first
// tests pin the result codes and the column rules, the later ones what a refused statement, bind
// or key leaves behind.
constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

class ConnectionTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a missing
    // database.
    void SetUp() override { ASSERT_EQ(0, CreateHistoryDatabase(folder.File("DataLog.db"), kTestKey)); }

    std::string HistoryPath() const { return folder.File("DataLog.db").string(); }

    // Declared before db because db's initializer reads folder.Path(); members are destroyed in
    // reverse order, so the connections go before the folder object.
    DbFolder folder;
    CSqliteAccess db{folder.Path(), [] { return std::string(kTestKey); }};
};

TEST_F(ConnectionTest, CodesWithoutAliasOrStatement) {
    struct Case {
        const char* what;
        int code;
        int expected;
    };
    ASSERT_EQ(SQLITE_OK, db.Open("db", HistoryPath(), kFlags));
    // The calls run here, top to bottom, while the array is filled; the loop only compares. The
    // rows depend on "db" being open and having no statement yet.
    const Case cases[] = {
        {"close unknown", db.Close("nope"), CSqliteAccess::kNoSuchAlias},
        {"prepare unknown", db.Prepare("nope", "SELECT 1"), CSqliteAccess::kNoSuchAlias},
        {"step unknown", db.Step("nope"), CSqliteAccess::kNoSuchAlias},
        {"finalize unknown", db.Finalize("nope"), CSqliteAccess::kNoSuchAlias},
        {"exec unknown", db.Exec("nope", "SELECT 1"), CSqliteAccess::kNoSuchAlias},
        {"step without statement", db.Step("db"), CSqliteAccess::kNoStatement},
        {"finalize without statement", db.Finalize("db"), CSqliteAccess::kNoStatement},
        {"bind without statement", db.Bind("db", {}), CSqliteAccess::kNoStatement},
        {"same path again", db.Open("db", HistoryPath(), kFlags), SQLITE_OK},
        {"other path", db.Open("db", folder.File("Other.db").string(), kFlags), CSqliteAccess::kOpenOnOtherPath},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.code) << c.what;
    // kFlags allows creation, so this proves that the refused open never reached the other file.
    EXPECT_FALSE(std::filesystem::exists(folder.File("Other.db")));

    ASSERT_EQ(SQLITE_OK, db.Prepare("db", "SELECT 1"));
    EXPECT_EQ(CSqliteAccess::kStatementPending, db.Prepare("db", "SELECT 2"));
    EXPECT_EQ(CSqliteAccess::kStatementPending, db.Exec("db", "SELECT 2"));
    EXPECT_EQ(SQLITE_OK, db.Finalize("db"));
    EXPECT_EQ(SQLITE_OK, db.Close("db"));
    EXPECT_EQ(CSqliteAccess::kNoSuchAlias, db.Close("db"));
}

TEST_F(ConnectionTest, ColumnsByTypeAndRange) {
    ASSERT_EQ(SQLITE_OK, db.Open("db", HistoryPath(), kFlags));
    // Columns count from 1. The blob x'414243' holds the bytes 41 42 43 and is expected back as
    // the string "ABC".
    ASSERT_EQ(SQLITE_OK, db.Prepare("db", "SELECT 42, 2.5, NULL, 'text', x'414243'"));
    EXPECT_TRUE(std::holds_alternative<DbNoValue>(db.GetColumn("db", 1))) << "no row before the first step";
    ASSERT_EQ(SQLITE_ROW, db.Step("db"));
    EXPECT_EQ(DbValue(int32_t{42}), db.GetColumn("db", 1));
    EXPECT_EQ(DbValue(2.5), db.GetColumn("db", 2));
    EXPECT_TRUE(std::holds_alternative<DbEmptyValue>(db.GetColumn("db", 3)));
    EXPECT_EQ(DbValue(std::string("text")), db.GetColumn("db", 4));
    EXPECT_EQ(DbValue(std::string("ABC")), db.GetColumn("db", 5));
    // Five columns make 1 to 5 the valid range, so 0, 6 and -1 lie just outside it or below zero.
    for (int outside : {0, 6, -1}) EXPECT_TRUE(std::holds_alternative<DbNoValue>(db.GetColumn("db", outside)));
    EXPECT_EQ(SQLITE_DONE, db.Step("db"));
    EXPECT_TRUE(std::holds_alternative<DbNoValue>(db.GetColumn("db", 1)));
    EXPECT_EQ(SQLITE_OK, db.Finalize("db"));
}

TEST_F(ConnectionTest, OnlyOneStatementIsPrepared) {
    ASSERT_EQ(SQLITE_OK, db.Open("db", HistoryPath(), kFlags));
    EXPECT_EQ(SQLITE_ERROR, db.Prepare("db", "SELECT 1; DROP TABLE TagList"));
    // Succeeds only if the refused text left no pending statement; a closing semicolon alone does
    // not count as a second statement.
    EXPECT_EQ(SQLITE_OK, db.Prepare("db", "SELECT count(*) FROM TagList;"));
    ASSERT_EQ(SQLITE_ROW, db.Step("db"));
    EXPECT_EQ(SQLITE_OK, db.Finalize("db"));
}

TEST_F(ConnectionTest, BindCountMustMatch) {
    ASSERT_EQ(SQLITE_OK, db.Open("db", HistoryPath(), kFlags));
    ASSERT_EQ(SQLITE_OK, db.Prepare("db", "SELECT ?, ?"));
    EXPECT_EQ(SQLITE_RANGE, db.Bind("db", {std::string("one")}));
    // The statement survives the refused bind, so the full list can be bound without another
    // Prepare.
    ASSERT_EQ(SQLITE_OK, db.Bind("db", {std::string("one"), 2LL}));
    ASSERT_EQ(SQLITE_ROW, db.Step("db"));
    EXPECT_EQ(DbValue(std::string("one")), db.GetColumn("db", 1));
    EXPECT_EQ(DbValue(int32_t{2}), db.GetColumn("db", 2));
    EXPECT_EQ(SQLITE_OK, db.Finalize("db"));
}

TEST_F(ConnectionTest, WrongKeyFailsTheOpenAndKeepsNoAlias) {
    CSqliteAccess wrong(folder.Path(), [] { return std::string("wrongkey"); });
    EXPECT_EQ(SQLITE_NOTADB, wrong.Open("db", HistoryPath(), kFlags));
    EXPECT_EQ(CSqliteAccess::kNoSuchAlias, wrong.Close("db"));
    // The right key still opens the file afterwards: the failed open held nothing.
    EXPECT_EQ(SQLITE_OK, db.Open("db", HistoryPath(), kFlags));
}

TEST_F(ConnectionTest, KeyWithZeroBytePassesItsWholeLength) {
    // The explicit length keeps the zero byte; without it both literals would end at "ab". The
    // keys differ only after that byte, so a key cut there would let the second open succeed.
    const std::string keyA("ab\0cd", 5);
    const std::string keyB("ab\0xx", 5);
    ASSERT_EQ(0, CreateHistoryDatabase(folder.File("Zero.db"), keyA));
    CSqliteAccess right(folder.Path(), [&] { return keyA; });
    CSqliteAccess other(folder.Path(), [&] { return keyB; });
    EXPECT_EQ(SQLITE_OK, right.Open("z", folder.File("Zero.db").string(), kFlags));
    EXPECT_EQ(SQLITE_NOTADB, other.Open("z", folder.File("Zero.db").string(), kFlags));
}

}  // namespace
}  // namespace velmora
