// History and user queries over the named connections.
#include <sqlite3.h>

#include <string>

#include "common/run_log.h"
#include "database/sqlite_access.h"

namespace velmora {

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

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

int CSqliteAccess::RunStatement(const std::string& alias, const std::string& text, const SqlParams& params,
                                const RowHandler& onRow) {
    std::lock_guard lock(m_dbLock);
    int rc = Prepare(alias, text);
    if (rc != SQLITE_OK) return rc;
    rc = Bind(alias, params);
    if (rc == SQLITE_OK) {
        while ((rc = Step(alias)) == SQLITE_ROW) {
            if (onRow) onRow();
        }
    }
    const int finalRc = Finalize(alias);
    return rc == SQLITE_DONE && finalRc != SQLITE_OK ? finalRc : rc;
}

bool CSqliteAccess::OpenDatabase(const char* alias, const char* file) {
    const std::filesystem::path path = m_folder / file;
    if (!std::filesystem::exists(path)) return false;
    const int rc = Open(alias, path.string(), kOpenFlags);
    // A failure is logged once until the file opens again, so a wrong key does not flood the log.
    int& logged = m_loggedOpenFailures[alias];
    if (rc > 0 && rc != logged) LogOpenFailure(file, rc);
    logged = rc > 0 ? rc : SQLITE_OK;
    return rc == SQLITE_OK;
}

std::string CSqliteAccess::ColumnText(const std::string& alias, int column) const {
    DbValue value = GetColumn(alias, column);
    auto* text = std::get_if<std::string>(&value);
    return text != nullptr ? std::move(*text) : std::string();
}

CUserRecord CSqliteAccess::ReadUserRow(const std::string& alias) const {
    return CUserRecord{ColumnText(alias, 1), ColumnText(alias, 2), ColumnText(alias, 3), ColumnText(alias, 4),
                       ColumnText(alias, 5)};
}

void CSqliteAccess::QueryHistory(const std::string& statement, const SqlParams& params,
                                 std::vector<CHistoryRow>& rows) {
    std::lock_guard lock(m_dbLock);
    if (!OpenDatabase(kHistoryAlias, kHistoryFile)) return;
    RunStatement(kHistoryAlias, statement, params, [&] {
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
}

int CSqliteAccess::ExecHistorySql(const std::string& statement, const SqlParams& params) {
    std::lock_guard lock(m_dbLock);
    if (!OpenDatabase(kHistoryAlias, kHistoryFile)) return 0;
    return RunStatement(kHistoryAlias, statement, params, {}) == SQLITE_DONE ? 1 : 0;
}

int CSqliteAccess::ExecUserSql(const std::string& statement, const SqlParams& params, int* changedRows) {
    std::lock_guard lock(m_dbLock);
    if (changedRows) *changedRows = 0;
    if (!OpenDatabase(kUserAlias, kUserFile)) return 0;
    const int rc = RunStatement(kUserAlias, statement, params, {});
    int code = 0;
    const Connection* connection = FindConnection(kUserAlias, code);
    if (changedRows && rc == SQLITE_DONE && connection) *changedRows = sqlite3_changes(connection->db);
    Close(kUserAlias);
    return rc == SQLITE_DONE ? 1 : 0;
}

void CSqliteAccess::LoadUsers(CUserList& users) {
    std::lock_guard lock(m_dbLock);
    if (!OpenDatabase(kUserAlias, kUserFile)) return;
    RunStatement(kUserAlias, "SELECT * FROM USERID", {}, [&] { users.push_back(ReadUserRow(kUserAlias)); });
    Close(kUserAlias);
}

void CSqliteAccess::FindUsers(const std::string& name, CUserList& users) {
    std::lock_guard lock(m_dbLock);
    if (!OpenDatabase(kUserAlias, kUserFile)) return;
    RunStatement(kUserAlias, "SELECT * FROM USERID WHERE USERNAME = ?", {name}, [&] {
        CUserRecord record = ReadUserRow(kUserAlias);
        if (record.UserName == name) users.push_back(std::move(record));
    });
    Close(kUserAlias);
}

}  // namespace velmora
