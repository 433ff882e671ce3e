// History and user queries over the named connections.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/run_log.h"
#include "database/database_key.h"
#include "database/database_schema.h"
#include "database/sqlite_access.h"
#include "database/statement_deadline.h"

namespace velmora {

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// Code 6 gives "Float"; codes outside 0 to 9, such as -1 or 10, give an empty name.
std::string TypeName(int code) {
    static const char* const kNames[] = {"None", "Boolean", "Word", "Short", "DWord",
                                         "Long", "Float",   "Double", "String", "Time"};
    return code >= 0 && code < 10 ? kNames[code] : std::string();
}

void LogOpenFailure(const char* file, int rc) {
    std::string text = "Cannot open the database ";
    text += file;
    text += ": ";
    text += sqlite3_errstr(rc);
    if (rc == SQLITE_NOTADB) text += " (wrong database key?)";
    LogRunEvent(kLogError, text);
}

}  // namespace

// The lock spans all steps, since the alias has a single statement that another thread could
// otherwise use midway. The row handler may read columns but cannot run a statement on the same
// alias: Prepare would answer kStatementPending.
int CSqliteAccess::RunStatement(const std::string& alias, const std::string& text, const SqlParams& params,
                                const RowHandler& onRow) {
    std::lock_guard lock(SlotOf(alias).lock);
    int rc = Prepare(alias, text);
    if (rc != SQLITE_OK) return rc;
    rc = Bind(alias, params);
    if (rc == SQLITE_OK) {
        while ((rc = Step(alias)) == SQLITE_ROW) {
            if (onRow) onRow();
        }
    }
    // Needed after a failed Bind or Step too, or the alias would refuse its next statement. The
    // earlier error is the one returned; the finalise code counts only after SQLITE_DONE.
    const int finalRc = Finalize(alias);
    return rc == SQLITE_DONE && finalRc != SQLITE_OK ? finalRc : rc;
}

bool CSqliteAccess::OpenDatabase(const char* alias, const char* file) {
    const std::filesystem::path path = m_folder / file;
    // A missing file is answered quietly, before the open flags could create an empty one in its
    // place.
    if (!std::filesystem::exists(path)) return false;
    Slot& slot = SlotOf(alias);
    std::lock_guard lock(slot.lock);
    const int rc = Open(alias, path.string(), kOpenFlags);
    // A failure is logged once until the file opens again, so a wrong key does not flood the log.
    if (rc > 0 && rc != slot.loggedOpenFailure) LogOpenFailure(file, rc);
    // Success resets this, so the same failure is logged again if it comes back later. The
    // runtime's own negative codes, such as kOpenOnOtherPath, are not logged and reset it as well.
    slot.loggedOpenFailure = rc > 0 ? rc : SQLITE_OK;
    return rc == SQLITE_OK;
}

std::string CSqliteAccess::ColumnText(const std::string& alias, int column) const {
    DbValue value = GetColumn(alias, column);
    // Numbers, NULL and a missing row all become an empty string.
    auto* text = std::get_if<std::string>(&value);
    return text != nullptr ? std::move(*text) : std::string();
}

// Reads by position, so the first five columns of the query must come in the order of
// CUserRecord's fields.
CUserRecord CSqliteAccess::ReadUserRow(const std::string& alias) const {
    return CUserRecord{ColumnText(alias, 1), ColumnText(alias, 2), ColumnText(alias, 3), ColumnText(alias, 4),
                       ColumnText(alias, 5)};
}

std::unique_lock<std::recursive_timed_mutex> CSqliteAccess::LockUntil(const std::string& alias, Deadline deadline) {
    std::unique_lock lock(SlotOf(alias).lock, std::defer_lock);
    // The largest time point is only a marker for waiting without end and takes the plain lock.
    // With a real deadline the lock may come back not owned, which the caller must check.
    if (deadline == kNoDeadline) {
        lock.lock();
    } else {
        (void)lock.try_lock_until(deadline);
    }
    return lock;
}

bool CSqliteAccess::QueryHistory(const std::string& statement, const SqlParams& params,
                                 std::vector<CHistoryRow>& rows, Deadline deadline) {
    const auto lock = LockUntil(kHistoryAlias, deadline);
    if (!lock.owns_lock()) return false;
    // A file that is missing or does not open counts as an empty history; false is kept for
    // queries that were stopped.
    if (!OpenDatabase(kHistoryAlias, kHistoryFile)) return true;
    // Hold's own lock ends with this line; the one taken above keeps the connection in place.
    // Being declared later, the guard is destroyed before that lock is released.
    const CStatementDeadline stop(Hold(kHistoryAlias).connection->db, deadline);
    // The statement must deliver six columns with the name second; the first is not read. Rows
    // appended before a stop stay in the list, so a false answer can come with part of the result.
    const int rc = RunStatement(kHistoryAlias, statement, params, [&] {
        CHistoryRow row;
        row.Name = ColumnText(kHistoryAlias, 2);
        const DbValue type = GetColumn(kHistoryAlias, 3);
        if (const auto* code = std::get_if<int32_t>(&type)) row.DataType = TypeName(*code);
        row.Value = ColumnText(kHistoryAlias, 4);
        const DbValue quality = GetColumn(kHistoryAlias, 5);
        if (const auto* number = std::get_if<int32_t>(&quality)) row.Quality = static_cast<uint16_t>(*number);
        row.TimeStamp = ColumnText(kHistoryAlias, 6);
        rows.push_back(std::move(row));
    });
    // Stopped by the deadline, or by another process holding the file past it.
    return rc != SQLITE_INTERRUPT && rc != SQLITE_BUSY;
}

int CSqliteAccess::ExecHistorySql(const std::string& statement, const SqlParams& params, Deadline deadline) {
    const auto lock = LockUntil(kHistoryAlias, deadline);
    // Lock timeout, open failure and statement error all answer 0.
    if (!lock.owns_lock() || !OpenDatabase(kHistoryAlias, kHistoryFile)) return 0;
    const CStatementDeadline stop(Hold(kHistoryAlias).connection->db, deadline);
    return RunStatement(kHistoryAlias, statement, params, {}) == SQLITE_DONE ? 1 : 0;
}

void CSqliteAccess::IndexHistory() {
    const auto lock = LockUntil(kHistoryAlias, kNoDeadline);
    BuildHistoryIndex();
    // Set even when the index could not be built, so history requests are not answered busy for
    // good.
    m_historyReady = true;
}

void CSqliteAccess::BuildHistoryIndex() {
    if (!OpenDatabase(kHistoryAlias, kHistoryFile)) return;
    bool indexed = false;
    // Looked up first so that the building messages appear only when there is something to build.
    RunStatement(kHistoryAlias, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                 {std::string(kHistoryIndexName)}, [&] {
                     const DbValue count = GetColumn(kHistoryAlias, 1);
                     indexed = std::get_if<int32_t>(&count) != nullptr && std::get<int32_t>(count) > 0;
                 });
    if (indexed) return;
    LogRunEvent(kLogInfo, "Building the history index of DataLog.db");
    const auto start = std::chrono::steady_clock::now();
    const int rc = Exec(kHistoryAlias, kCreateHistoryIndex);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // A file that cannot take it (read-only, no table yet) is read without it.
    if (rc == SQLITE_OK) {
        LogRunEvent(kLogInfo, "History index built in " + std::to_string(took.count()) + " ms");
    } else {
        LogRunEvent(kLogError, std::string("History index not built: ") + sqlite3_errstr(rc));
    }
}

void CSqliteAccess::CreateMissingFiles() {
    struct File {
        std::filesystem::path path;
        int (*create)(const std::filesystem::path&, const std::string&);
    };
    // Each file is handled on its own: a failure with the first is logged and the second is still
    // tried.
    for (const File& file : {File{HistoryPath(), &CreateHistoryDatabase}, File{UserPath(), &CreateUserDatabase}}) {
        std::error_code error;
        // When the check itself fails, it is unknown whether the file exists, so nothing is
        // created.
        if (std::filesystem::exists(file.path, error) || error) continue;
        std::string key = m_keySource ? m_keySource() : std::string();
        const int rc = file.create(file.path, key);
        WipeSecret(key);
        if (rc == SQLITE_OK) {
            LogRunEvent(kLogInfo, "Created the empty database " + file.path.string());
        } else {
            LogRunEvent(kLogError, "Cannot create the database " + file.path.string() + ": " + sqlite3_errstr(rc));
        }
    }
}

int CSqliteAccess::ExecUserSql(const std::string& statement, const SqlParams& params, int* changedRows) {
    // Covers open to close. Otherwise another thread sharing the alias could close the connection
    // between the statement and the reading of its count.
    std::lock_guard lock(SlotOf(kUserAlias).lock);
    if (changedRows) *changedRows = 0;
    if (!OpenDatabase(kUserAlias, kUserFile)) return 0;
    const int rc = RunStatement(kUserAlias, statement, params, {});
    const Connection* connection = Hold(kUserAlias).connection;
    // Must be read before Close releases the handle, and only after SQLITE_DONE, since a failed
    // statement does not set the count. Failed calls leave the 0 stored above.
    if (changedRows && rc == SQLITE_DONE && connection) *changedRows = sqlite3_changes(connection->db);
    Close(kUserAlias);
    return rc == SQLITE_DONE ? 1 : 0;
}

void CSqliteAccess::LoadUsers(CUserList& users) {
    std::lock_guard lock(SlotOf(kUserAlias).lock);
    if (!OpenDatabase(kUserAlias, kUserFile)) return;
    // Appends to the list without clearing it, so the caller passes an empty one to get just the
    // stored users.
    RunStatement(kUserAlias, "SELECT * FROM USERID", {}, [&] { users.push_back(ReadUserRow(kUserAlias)); });
    Close(kUserAlias);
}

void CSqliteAccess::FindUsers(const std::string& name, CUserList& users) {
    std::lock_guard lock(SlotOf(kUserAlias).lock);
    if (!OpenDatabase(kUserAlias, kUserFile)) return;
    RunStatement(kUserAlias, "SELECT * FROM USERID WHERE USERNAME = ?", {name}, [&] {
        CUserRecord record = ReadUserRow(kUserAlias);
        // The comparison in SQL follows the column's collation, which may ignore case; comparing
        // the bytes again keeps "Admin" from answering for "admin".
        if (record.UserName == name) users.push_back(std::move(record));
    });
    Close(kUserAlias);
}

}  // namespace velmora
