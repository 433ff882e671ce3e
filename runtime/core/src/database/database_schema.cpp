/*
 * Creates the history and user databases through one shared path: restrict the file, open it, set
 * the key, then create the table and, for history, an index. Each step runs only if the one before
 * succeeded, and the caller gets an SQLite result code.
 */
#include "database/database_schema.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr const char* kCreateTagList =
    "CREATE TABLE IF NOT EXISTS TagList ("
    "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Name TEXT, DataType INTEGER, Value TEXT, OPCQuality INTEGER, OPCTimeStamp TEXT)";

constexpr const char* kCreateUserId =
    "CREATE TABLE IF NOT EXISTS USERID ("
    "USERNAME TEXT, PASSWORD TEXT, PURVIEW TEXT, LOGINDATE TEXT, LOGINTIME TEXT)";

// The file readable by its owner only (it holds password hashes and the
// history); SQLite's journals take the file's mode.
int CreateOwnerOnlyFile(const std::filesystem::path& path) {
    // Without O_TRUNC an existing file keeps its content. The mode given here applies only to a
    // newly created file, so fchmod below restricts an existing one too.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return SQLITE_CANTOPEN;
    const bool restricted = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return restricted ? SQLITE_OK : SQLITE_PERM;
}

int CreateKeyedDatabase(const std::filesystem::path& path, const std::string& key, const char* createTable,
                        const char* createIndex = nullptr) {
    // This must come before SQLite opens the path, or SQLite would create the file with its own,
    // wider default mode.
    if (const int rc = CreateOwnerOnlyFile(path); rc != SQLITE_OK) return rc;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    // sqlite3_key does not itself check the key. Reading the schema does, so a wrong key for an
    // existing file fails here, before the table is created.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, createTable, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && createIndex) rc = sqlite3_exec(db, createIndex, nullptr, nullptr, nullptr);
    // sqlite3_open_v2 can return a handle even when it fails, so closing depends on the pointer
    // and not on rc.
    const int closeRc = db != nullptr ? sqlite3_close(db) : SQLITE_OK;
    // An earlier error takes precedence over the result of closing.
    return rc == SQLITE_OK ? closeRc : rc;
}

}  // namespace

int CreateHistoryDatabase(const std::filesystem::path& path, const std::string& key) {
    return CreateKeyedDatabase(path, key, kCreateTagList, kCreateHistoryIndex);
}

int CreateUserDatabase(const std::filesystem::path& path, const std::string& key) {
    return CreateKeyedDatabase(path, key, kCreateUserId);
}

}  // namespace velmora
