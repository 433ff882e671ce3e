// The databases as the program meets them at start: a configured folder that
// lacks them gets them, keyed, before the web administrator is set; a history
// file without its index gets it before the web server opens.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/runtime_process.h"
#include "support/sqlcipher_tool.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Given both to the program and to the SQLCipher tool, so a successful query also shows that the
// file was keyed with it.
constexpr const char* kKey = "folder-key-42";
// Keying two new files and storing the administrator is slow on a loaded machine.
constexpr auto kStartLimit = 120s;

// Each call picks a port anew, so a project does not depend on a fixed port being free.
std::string EmptyProject() {
    return "<KVZ Version=\"1\" Port=\"" + std::to_string(PickFreePort()) + "\" WhichPort=\"2\"><Vars/><JSs/></KVZ>";
}

// Gives the permission bits without the file type. A path that cannot be read gives 0, which
// matches neither 0600 nor 0700, so a missing file fails the comparison.
mode_t Mode(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// Prepares a program whose settings name an existing database folder without databases; each test
// then changes the settings or the folder before starting it.
class DatabaseFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_databases);
        m_runtime.SetRunTimeSetting("Database", "Folder", m_databases.string());
        m_runtime.SetRunTimeSetting("Database", "Key", kKey);
        m_runtime.WriteProject(EmptyProject());
    }
    std::string Sql(const char* file, const std::string& sql) const {
        return RunSqlcipherTool(m_databases / file, kKey, sql).Printed();
    }

    CRunTimeProcess m_runtime;
    // Initialised from m_runtime.Folder(), so it must stay declared after m_runtime.
    const std::filesystem::path m_databases = m_runtime.Folder() / "databases";
};

TEST_F(DatabaseFolderTest, AFolderWithoutDatabasesGetsThemKeyedAndTheAdministratorIsSet) {
    m_runtime.SetArguments({"--headless", "--admin-password"});
    m_runtime.SetEnvironment("VELMORA_ADMIN_PASSWORD", "folder-admin-pw");
    ASSERT_TRUE(m_runtime.Start("Web Server Listening Port:", kStartLimit)) << m_runtime.Output();
    const std::string output = m_runtime.Output();
    EXPECT_NE(output.find("Web login: user admin, password from VELMORA_ADMIN_PASSWORD"), std::string::npos) << output;
    for (const char* file : {"Users.dat", "DataLog.db"}) {
        SCOPED_TRACE(file);
        EXPECT_NE(output.find("Created the empty database " + (m_databases / file).string()), std::string::npos)
            << output;
        // Readable and writable by the owner alone.
        EXPECT_EQ(Mode(m_databases / file), 0600u);
    }
    EXPECT_EQ(Sql("Users.dat", "SELECT USERNAME FROM USERID;"), "admin\n");
    // A count of 0 proves that the table exists and is empty; a missing table would give an error
    // instead.
    EXPECT_EQ(Sql("DataLog.db", "SELECT count(*) FROM TagList;"), "0\n");
}

TEST_F(DatabaseFolderTest, AMissingFolderIsMadeForItsOwnerWithItsDatabases) {
    // Neither "new" nor "databases" exists yet, so the program has to make two levels, and the
    // mode check below covers both.
    const std::filesystem::path missing = m_runtime.Folder() / "new" / "databases";
    m_runtime.SetRunTimeSetting("Database", "Folder", missing.string());
    m_runtime.SetArguments({"--headless", "--admin-password"});
    m_runtime.SetEnvironment("VELMORA_ADMIN_PASSWORD", "folder-admin-pw");
    ASSERT_TRUE(m_runtime.Start("Web Server Listening Port:", kStartLimit)) << m_runtime.Output();
    const std::string output = m_runtime.Output();
    EXPECT_NE(output.find("Created the database folder " + missing.string()), std::string::npos) << output;
    for (const std::filesystem::path& folder : {missing, missing.parent_path()}) {
        EXPECT_EQ(Mode(folder), 0700u) << folder;
    }
    // The tool is called directly because Sql looks in m_databases, which is not the folder used
    // here.
    EXPECT_EQ(RunSqlcipherTool(missing / "Users.dat", kKey, "SELECT USERNAME FROM USERID;").Printed(), "admin\n");
    EXPECT_EQ(RunSqlcipherTool(missing / "DataLog.db", kKey, "SELECT count(*) FROM TagList;").Printed(), "0\n");
}

TEST_F(DatabaseFolderTest, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    // A plain file that stands in the way, first as the folder itself and then as its parent. Both
    // cases must report the same reason, "Not a directory".
    const std::filesystem::path blocker = m_runtime.Folder() / "plain-file";
    { std::ofstream(blocker) << "not a folder"; }
    const struct {
        const char* what;
        std::filesystem::path folder;
    } cases[] = {
        {"a file where the folder should be", blocker},
        {"a file where a parent should be", blocker / "databases"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs a process of its own; the fixture's m_runtime only supplies the folder
        // that holds the blocker and is not started.
        CRunTimeProcess runtime;
        runtime.WriteProject(EmptyProject());
        runtime.SetRunTimeSetting("Database", "Folder", c.folder.string());
        runtime.SetArguments({"--headless", "--admin-password"});
        runtime.SetEnvironment("VELMORA_ADMIN_PASSWORD", "folder-admin-pw");
        // No text to wait for is given, because this run is expected to end without reaching the
        // listening line.
        ASSERT_TRUE(runtime.Start("", kStartLimit));
        const int status = runtime.WaitForExit(kStartLimit);
        // The status is in wait format, so WIFEXITED comes first: WEXITSTATUS means something only
        // after a normal exit, and death by a signal must fail the test.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << runtime.Output();
        EXPECT_NE(runtime.Output().find("Cannot create the database folder " + c.folder.string() + ": Not a directory"),
                  std::string::npos)
            << runtime.Output();
    }
}

TEST_F(DatabaseFolderTest, AHistoryFileWithoutItsIndexIsIndexedOnceTheServersRun) {
    // Builds a keyed history file with one row and no index on the table. Neither statement prints
    // anything on success, so the empty output confirms that both ran.
    ASSERT_EQ(Sql("DataLog.db", "CREATE TABLE TagList (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, DataType "
                                "INTEGER, Value TEXT, OPCQuality INTEGER, OPCTimeStamp TEXT); INSERT INTO TagList "
                                "(Name, DataType, Value, OPCQuality, OPCTimeStamp) VALUES ('Flow', 6, '1', 192, "
                                "'2024-01-01 10:00:00');"),
              "");
    ASSERT_TRUE(m_runtime.Start("Web Server Listening Port:", kStartLimit)) << m_runtime.Output();
    // Awaited separately, as the listening line is not taken as proof that the index is finished.
    ASSERT_TRUE(m_runtime.WaitForOutput("History index built in ", kStartLimit)) << m_runtime.Output();
    const std::string output = m_runtime.Output();
    // If the "Building" line were absent, find would give npos, the largest value, and the
    // comparison would fail; so this checks both presence and order.
    EXPECT_LT(output.find("Building the history index of DataLog.db"), output.find("History index built in "));
    // Looks the index up in the schema table of the file itself, so the log line alone is not
    // enough to pass.
    EXPECT_EQ(Sql("DataLog.db", "SELECT count(*) FROM sqlite_master WHERE name = 'TagListNameTime';"), "1\n");
}

}  // namespace
}  // namespace velmora::testing
