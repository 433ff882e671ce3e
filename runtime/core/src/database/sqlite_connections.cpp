// Named connections: open with key, prepare, bind, step, read columns.
#include <sqlite3.h>

#include <cctype>

#include "database/database_folder.h"
#include "database/database_key.h"
#include "database/db_jobs.h"
#include "database/sqlite_access.h"

namespace velmora {

namespace {

// Accepts blanks and semicolons after a statement: "SELECT 1; ;" leaves an acceptable tail,
// "SELECT 1; SELECT 2" does not, and a trailing SQL comment is refused too. The cast is needed
// because isspace is undefined for negative char values.
bool OnlyBlanks(const char* text) {
    for (; text != nullptr && *text != '\0'; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text)) && *text != ';') return false;
    }
    return true;
}

// Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the parameter may
// go away before the step; passing the size keeps zero bytes inside it. What matches none of the
// three types is bound as NULL.
int BindOne(sqlite3_stmt* statement, int index, const SqlParam& param) {
    if (const auto* integer = std::get_if<long long>(&param)) return sqlite3_bind_int64(statement, index, *integer);
    if (const auto* real = std::get_if<double>(&param)) return sqlite3_bind_double(statement, index, *real);
    if (const auto* text = std::get_if<std::string>(&param)) {
        return sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    }
    return sqlite3_bind_null(statement, index);
}

}  // namespace

// Opens nothing yet. A cap of 0 is raised to 1, so the row just queued always survives the
// trimming in QueueJob.
CSqliteAccess::CSqliteAccess(std::filesystem::path folder, KeySource keySource, size_t jobCap)
    : m_folder(std::move(folder)), m_keySource(std::move(keySource)), m_jobCap(jobCap == 0 ? 1 : jobCap) {}

CSqliteAccess::~CSqliteAccess() {
    // Close empties a slot but leaves it in the map, so the iteration stays valid.
    for (const auto& [alias, slot] : m_slots) Close(alias);
}

// The pointer stays good after the map lock is released: slots live on the heap and are not erased
// before the object ends.
CSqliteAccess::Slot* CSqliteAccess::FindSlot(const std::string& alias) const {
    std::lock_guard lock(m_slotsLock);
    const auto it = m_slots.find(alias);
    return it == m_slots.end() ? nullptr : it->second.get();
}

CSqliteAccess::Slot& CSqliteAccess::SlotOf(const std::string& alias) {
    std::lock_guard lock(m_slotsLock);
    std::unique_ptr<Slot>& slot = m_slots[alias];
    if (!slot) slot = std::make_unique<Slot>();
    return *slot;
}

// The map lock is already released when the wait for the slot begins, so a long query on one alias
// does not block lookups of another. The slot's lock lives as long as the returned object; code
// that keeps only the connection pointer must hold that lock itself.
CSqliteAccess::HeldConnection CSqliteAccess::Hold(const std::string& alias) const {
    HeldConnection held;
    Slot* slot = FindSlot(alias);
    if (slot == nullptr) {
        held.code = kNoSuchAlias;
        return held;
    }
    held.lock = std::unique_lock(slot->lock);
    if (!slot->connection) {
        held.code = kNoSuchAlias;
    } else if (slot->connection->db == nullptr) {
        held.code = kNotOpen;
    } else {
        held.code = SQLITE_OK;
        held.connection = &*slot->connection;
    }
    return held;
}

int CSqliteAccess::OpenKeyed(sqlite3** handle, const std::string& path, int flags) {
    int rc = sqlite3_open_v2(path.c_str(), handle, flags, nullptr);
    // SQLite usually hands out a handle even when the open fails, so it is tested apart from the
    // result code and closed below.
    if (*handle != nullptr) {
        // Another process reading the file (a backup, the command-line tool) only delays a write.
        sqlite3_busy_timeout(*handle, kBusyTimeoutMs);
        // The key is fetched for each open and this copy wiped right after use; the object keeps
        // only the source.
        std::string key = m_keySource ? m_keySource() : std::string();
        const int keyRc = sqlite3_key(*handle, key.data(), static_cast<int>(key.size()));
        WipeSecret(key);
        if (rc == SQLITE_OK) rc = keyRc;
    }
    // A wrong key still opens; the first read of the schema tells.
    if (rc == SQLITE_OK) rc = sqlite3_exec(*handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && *handle != nullptr) {
        sqlite3_close(*handle);
        *handle = nullptr;
    }
    return rc;
}

int CSqliteAccess::Open(const std::string& alias, const std::string& path, int flags) {
    Slot& slot = SlotOf(alias);
    std::lock_guard lock(slot.lock);
    // Opening the same path again succeeds and ignores the flags; another path is refused until
    // Close.
    if (slot.connection) return slot.connection->path == path ? SQLITE_OK : kOpenOnOtherPath;
    sqlite3* handle = nullptr;
    const int rc = OpenKeyed(&handle, path, flags);
    if (rc == SQLITE_OK) slot.connection = Connection{handle, nullptr, false, path, 0};
    return rc;
}

int CSqliteAccess::Close(const std::string& alias) {
    HeldConnection held = Hold(alias);
    if (held.connection == nullptr) return held.code;
    // The statement goes first, since sqlite3_close answers SQLITE_BUSY and keeps the handle while
    // one is left.
    if (held.connection->statement != nullptr) sqlite3_finalize(held.connection->statement);
    const int rc = sqlite3_close(held.connection->db);
    // The slot itself must stay, because its lock is still held here and other threads may be
    // waiting on it.
    FindSlot(alias)->connection.reset();
    return rc;
}

int CSqliteAccess::Prepare(const std::string& alias, const std::string& text) {
    HeldConnection held = Hold(alias);
    Connection* connection = held.connection;
    if (connection == nullptr) return held.code;
    // Each alias has room for one statement; overwriting it would lose the pending one, so the
    // caller must finalise first.
    if (connection->statement != nullptr) return kStatementPending;
    const char* tail = nullptr;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(connection->db, text.c_str(), static_cast<int>(text.size()) + 1, &statement, &tail);
    if (rc == SQLITE_OK && !OnlyBlanks(tail)) {
        // Not stored in the connection yet, so nothing else would release it.
        sqlite3_finalize(statement);
        return SQLITE_ERROR;
    }
    // Blank or comment-only text compiles without an error but yields no statement.
    if (rc == SQLITE_OK && statement == nullptr) return SQLITE_ERROR;  // no statement in the text
    if (rc != SQLITE_OK) return rc;
    connection->statement = statement;
    connection->hasRow = false;
    connection->columnCount = sqlite3_column_count(statement);
    return SQLITE_OK;
}

int CSqliteAccess::Bind(const std::string& alias, const SqlParams& params) {
    HeldConnection held = Hold(alias);
    Connection* connection = held.connection;
    if (connection == nullptr) return held.code;
    if (connection->statement == nullptr) return kNoStatement;
    // The count must match exactly, because SQLite silently treats an unbound parameter as NULL.
    // Two marks with one value give SQLITE_RANGE before anything is bound.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(connection->statement)) return SQLITE_RANGE;
    for (size_t i = 0; i < params.size(); ++i) {
        const int rc = BindOne(connection->statement, static_cast<int>(i) + 1, params[i]);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

int CSqliteAccess::Step(const std::string& alias) {
    HeldConnection held = Hold(alias);
    Connection* connection = held.connection;
    if (connection == nullptr) return held.code;
    if (connection->statement == nullptr) return kNoStatement;
    const int rc = sqlite3_step(connection->statement);
    // Cleared on the end and on errors as well, so GetColumn delivers values only while a row is
    // current.
    connection->hasRow = rc == SQLITE_ROW;
    return rc;
}

DbValue CSqliteAccess::GetColumn(const std::string& alias, int column) const {
    const HeldConnection held = Hold(alias);
    const Connection* connection = held.connection;
    // Callers count columns from 1 and SQLite from 0. With five columns, 1 reads index 0 and 5
    // reads index 4, while 0 and 6 answer DbNoValue.
    if (connection == nullptr || !connection->hasRow || column < 1 || column > connection->columnCount) {
        return DbNoValue{};
    }
    sqlite3_stmt* statement = connection->statement;
    const int index = column - 1;
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER: return static_cast<int32_t>(sqlite3_column_int(statement, index));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, index);
    case SQLITE_NULL: return DbEmptyValue{};
    default: {
        // The pointer is fetched before the size, the order SQLite asks for. A blob of length zero
        // comes back as a null pointer and becomes an empty string.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, index));
        const int size = sqlite3_column_bytes(statement, index);
        return bytes == nullptr ? std::string() : std::string(bytes, static_cast<size_t>(size));
    }
    }
}

int CSqliteAccess::Finalize(const std::string& alias) {
    HeldConnection held = Hold(alias);
    Connection* connection = held.connection;
    if (connection == nullptr) return held.code;
    if (connection->statement == nullptr) return kNoStatement;
    // The statement is gone whatever the code says: sqlite3_finalize repeats the error of the last
    // step, so the fields are reset in either case.
    const int rc = sqlite3_finalize(connection->statement);
    connection->statement = nullptr;
    connection->hasRow = false;
    connection->columnCount = 0;
    return rc;
}

int CSqliteAccess::Exec(const std::string& alias, const std::string& text) {
    HeldConnection held = Hold(alias);
    Connection* connection = held.connection;
    if (connection == nullptr) return held.code;
    if (connection->statement != nullptr) return kStatementPending;
    return sqlite3_exec(connection->db, text.c_str(), nullptr, nullptr, nullptr);
}

CSqliteAccess& ProcessDatabase() {
    // Built on the first call, which C++ makes safe between threads. The key function is passed,
    // not called, so the key is read when a database is opened.
    static CSqliteAccess database(DatabaseFolder(), ReadDatabaseKey);
    return database;
}

}  // namespace velmora
