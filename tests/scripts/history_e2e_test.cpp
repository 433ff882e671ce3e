// SaveToDB in the real runtime: rows land in the keyed DataLog.db of the
// database folder setting and are read back with the sqlcipher tool.
#include <cctype>
#include <ostream>
#include <string>

#include "gateway_fixture.h"
#include "support/sqlcipher_tool.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// These numbers go into the project file as DataType, and the row test expects the same ones back
// in the table's DataType column.
constexpr int kWord = 2;
constexpr int kString = 8;
constexpr const char* kDeliveredKey = "k3v9p2m6";
// Used to make a database from nothing when a case needs a file under a key other than the
// delivered one.
constexpr const char* kTagListTable =
    "CREATE TABLE TagList (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, DataType INTEGER, Value TEXT, "
    "OPCQuality INTEGER, OPCTimeStamp TEXT);";

// "%d-%02d-%02d %02d:%02d:%02d" with a four-digit year.
bool IsRowTimeStamp(const std::string& text) {
    // A 0 stands for any digit and every other character for itself. Only the shape is compared,
    // not the ranges of month or hour.
    const std::string shape = "0000-00-00 00:00:00";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
    }
    return true;
}

// A whole answer of digits and a line end.
int NumberOrMinusOne(const std::string& text) {
    // "12\n" gives 12. An error message, a lone line end or an answer of two lines gives -1, since
    // a line end inside the text isn't a digit.
    if (text.size() < 2 || text.back() != '\n') return -1;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    }
    return std::stoi(text);
}

// Gives each test its own copy of the database under the runtime's folder and points the runtime
// at it. Tests fill the project, call StartGateway, then read the file from outside through a
// separate sqlcipher process per query.
class HistoryEndToEndTest : public GatewayRunTimeTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function; the macro makes this
        // one stop too.
        ASSERT_NO_FATAL_FAILURE(GatewayRunTimeTest::SetUp());
        std::filesystem::create_directories(Database().parent_path());
        // The program folder's delivered file is copied, never written.
        std::filesystem::copy_file(std::filesystem::path(VELMORA_BIN_DIR) / "DataLog.db", Database());
        runtime.SetRunTimeSetting("Database", "Folder", Database().parent_path().string());
    }

    std::filesystem::path Database() const { return runtime.Folder() / "history" / "DataLog.db"; }
    std::string Sql(const std::string& sql, const std::string& key = kDeliveredKey) const {
        return RunSqlcipherTool(Database(), key, sql).Printed();
    }
    // -1 when the table cannot be read.
    int RowCount(const std::string& key = kDeliveredKey) const {
        return NumberOrMinusOne(Sql("SELECT count(*) FROM TagList;", key));
    }
    // A failed read counts as -1, which is below any row count asked for, so a briefly unreadable
    // file only means another try.
    bool WaitForRows(int count, std::chrono::milliseconds limit = 20s, const std::string& key = kDeliveredKey) const {
        return WaitUntil([&] { return RowCount(key) >= count; }, limit);
    }
};

TEST_F(HistoryEndToEndTest, RowsKeepTagValuesWithQuotesAndSqlTextAsData) {
    const std::string tricky = "It's \"quoted\"'); DROP TABLE TagList; --";
    const std::string trickyName = "Note'1";
    project.memoryTags = MemoryTag("Counter", kWord, 1, "7") + MemoryTag(trickyName, kString, 20, tricky);
    project.scripts = {Cyclic("SaveToDB('Counter'); SaveToDB(\"Note'1\"); SaveToDB('NoSuchTag');", 200)};
    ASSERT_NO_FATAL_FAILURE(StartGateway());
    // A run adds two rows, as NoSuchTag adds none. Four rows therefore mean a second run, with the
    // first one past its NoSuchTag call.
    ASSERT_TRUE(WaitForRows(4)) << runtime.Output() << Sql("SELECT * FROM TagList;");

    // The value is read as hex so that its quotes and punctuation can't blur the column
    // separators. The first line expected is Counter|2|37|192, 37 being the character 7.
    const std::string rows =
        Sql("SELECT Name, DataType, hex(Value), OPCQuality FROM TagList WHERE rowid <= 2 ORDER BY rowid;");
    EXPECT_EQ(rows, "Counter|2|" + HexText("7") + "|192\n" + trickyName + "|8|" + HexText(tricky) + "|192\n");
    const std::string stamps = Sql("SELECT OPCTimeStamp FROM TagList WHERE rowid <= 2 ORDER BY rowid;");
    // Two stamps of 19 characters, each with a line end, make 40; the second starts at 20.
    EXPECT_TRUE(stamps.size() == 40 && IsRowTimeStamp(stamps.substr(0, 19)) && IsRowTimeStamp(stamps.substr(20, 19)))
        << stamps;
    EXPECT_EQ(Sql("SELECT count(*) FROM TagList WHERE Name = 'NoSuchTag';"), "0\n");
    EXPECT_EQ(Sql("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'TagList';"), "TagList\n");
}

// One pairing of the key the file is encrypted with and the key the runtime is told to use.
struct KeyCase {
    const char* name;
    const char* fileKey;  // nullptr: the delivered file
    const char* settingKey;
    bool rowsLand;
};

// Lets GoogleTest print the case by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

class HistoryKeyTest : public HistoryEndToEndTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HistoryKeyTest, TheKeySettingOpensTheDatabase) {
    const KeyCase& c = GetParam();
    const std::string fileKey = c.fileKey ? c.fileKey : kDeliveredKey;
    if (c.fileKey) {
        std::filesystem::remove(Database());
        // The old file has to be gone first, or sqlcipher would open it with the new key instead
        // of creating one. Errors are printed too, so empty output means the table was made.
        ASSERT_EQ(Sql(kTagListTable, fileKey), "");
    }
    runtime.SetRunTimeSetting("Database", "Key", c.settingKey);
    project.memoryTags = MemoryTag("Counter", kWord, 1, "7");
    project.scripts = {Cyclic("SaveToDB('Counter');", 100)};
    ASSERT_NO_FATAL_FAILURE(StartGateway());

    if (c.rowsLand) {
        EXPECT_TRUE(WaitForRows(3, 20s, fileKey)) << runtime.Output();
    } else {
        EXPECT_TRUE(runtime.WaitForOutput("wrong database key", 10s)) << runtime.Output();
        // Zero, unlike -1, shows that the file still opens with its own key and that no row got
        // in.
        EXPECT_EQ(RowCount(fileKey), 0);
        EXPECT_EQ(RowCount(c.settingKey), -1) << "the wrong key read the file";
    }
    EXPECT_EQ(runtime.Output().find(c.settingKey), std::string::npos) << "the key was logged";
}

INSTANTIATE_TEST_SUITE_P(Keys, HistoryKeyTest,
                         ::testing::Values(KeyCase{"WrongKey", nullptr, "not-the-key", false},
                                           KeyCase{"SiteKey", "Site-Key-42", "Site-Key-42", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryEndToEndTest, KillDuringAStreamOfRowsLeavesADatabaseThatOpens) {
    project.memoryTags = MemoryTag("Counter", kWord, 1);
    // Each run writes 50 rows, so the 500 awaited below take ten runs.
    project.scripts = {Cyclic("for (var i = 1; i <= 50; ++i) { SetTagValue('Counter', i); SaveToDB('Counter'); }", 0)};
    ASSERT_NO_FATAL_FAILURE(StartGateway());
    ASSERT_TRUE(WaitForRows(500)) << runtime.Output();

    runtime.Kill();
    EXPECT_EQ(Sql("PRAGMA integrity_check;"), "ok\n");
    const int kept = RowCount();
    // Rows counted before the kill must have survived it; more may have landed between that count
    // and the kill.
    EXPECT_GE(kept, 500);

    // The next start goes on writing into the same file.
    ASSERT_TRUE(runtime.Start()) << runtime.Output();
    // Counting from the rows kept means the 100 more can only come from the second start.
    EXPECT_TRUE(WaitForRows(kept + 100)) << runtime.Output();
    EXPECT_EQ(runtime.Terminate(), 0);
    EXPECT_EQ(Sql("PRAGMA integrity_check;"), "ok\n");
}

}  // namespace
}  // namespace velmora::testing
