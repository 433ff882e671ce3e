#pragma once
// The one object through which all database work goes: named connections over
// SQLCipher, each under its own lock (a long history query never holds up a
// login), the history and user queries, and the job list on which scripts
// queue history rows.
#include <atomic>
#include <chrono>
#include <deque>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/event.h"
#include "database/db_records.h"
#include "database/db_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

class CDbJob;

struct DbBatchResult {
    size_t written = 0;
    size_t failed = 0;
};

class CSqliteAccess {
public:
    using KeySource = std::function<std::string()>;

    // The runtime's own codes beside SQLite's result codes.
    static constexpr int kNoSuchAlias = -1;
    static constexpr int kNotOpen = -2;
    static constexpr int kStatementPending = -3;
    static constexpr int kNoStatement = -4;
    static constexpr int kOpenOnOtherPath = -6;

    static constexpr const char* kHistoryAlias = "db";
    static constexpr const char* kUserAlias = "database";
    static constexpr const char* kHistoryFile = "DataLog.db";
    static constexpr const char* kUserFile = "Users.dat";

    static constexpr size_t kDefaultJobCap = 10000;
    // How long a statement waits for another connection's lock on the file.
    static constexpr int kBusyTimeoutMs = 5000;

    // folder: where DataLog.db and Users.dat lie (DatabaseFolder() in the runtime).
    explicit CSqliteAccess(std::filesystem::path folder, KeySource keySource, size_t jobCap = kDefaultJobCap);
    ~CSqliteAccess();
    CSqliteAccess(const CSqliteAccess&) = delete;
    CSqliteAccess& operator=(const CSqliteAccess&) = delete;

    // Connections. The key is set after every open and tried at once: a wrong
    // key fails the open (SQLITE_NOTADB) and the handle is released.
    int Open(const std::string& alias, const std::string& path, int flags);
    int Close(const std::string& alias);
    // One statement only: text after the first statement fails with SQLITE_ERROR.
    int Prepare(const std::string& alias, const std::string& text);
    int Bind(const std::string& alias, const SqlParams& params);
    int Step(const std::string& alias);
    DbValue GetColumn(const std::string& alias, int column) const;
    int Finalize(const std::string& alias);
    int Exec(const std::string& alias, const std::string& text);

    using Deadline = std::chrono::steady_clock::time_point;
    static constexpr Deadline kNoDeadline = Deadline::max();

    // History database (alias "db", stays open). The deadline covers the wait
    // for its lock as well as the statement.
    // Rows appended; false when the deadline (or another process holding the
    // file) stopped the query before its end.
    bool QueryHistory(const std::string& statement, const SqlParams& params, std::vector<CHistoryRow>& rows,
                      Deadline deadline = kNoDeadline);
    // 1 when the statement ran to its end.
    int ExecHistorySql(const std::string& statement, const SqlParams& params, Deadline deadline = kNoDeadline);
    // Deletes the rows of TagList that the condition (SQL whose values are the
    // bound parameters) selects among those there now, in batches that each
    // commit, until the deadline; what is left goes on in the job worker
    // (ContinueHistoryDeletes) until it is done.
    enum class DeleteOutcome { kDone, kGoesOn, kFailed };
    DeleteOutcome DeleteHistory(const std::string& condition, const SqlParams& params, Deadline deadline);
    // Runs batches of the deletes left over for about `slice`; true while any are left.
    bool ContinueHistoryDeletes(std::chrono::milliseconds slice);
    bool HasHistoryDeletes();
    // Adds the index by name and time that history queries and deletes use,
    // when the file lacks it; logs how long that took.
    void IndexHistory();
    // Leaves the index to the job worker (TakeIndexRequest); history requests
    // are answered busy (HistoryReady) until it is done.
    void IndexHistoryLater();
    bool TakeIndexRequest();
    bool HistoryReady() const { return m_historyReady; }
    // Creates each of DataLog.db and Users.dat that the folder lacks: empty,
    // keyed, readable by its owner only; logs what it did.
    void CreateMissingFiles();

    // User database (alias "database", opened and closed by each call).
    // changedRows (optional) receives the number of rows the statement changed.
    int ExecUserSql(const std::string& statement, const SqlParams& params, int* changedRows = nullptr);
    void LoadUsers(CUserList& users);
    // The rows whose USERNAME is the name, compared exactly.
    void FindUsers(const std::string& name, CUserList& users);

    // Jobs: queued without waiting for the database; beyond the cap the oldest are dropped.
    void QueueJob(std::unique_ptr<CDbJob> job);
    std::vector<std::unique_ptr<CDbJob>> TakeJobs(size_t maxCount);
    size_t QueuedJobCount();
    bool WaitForJobs(std::chrono::milliseconds timeout);
    void WakeJobWaiters();
    // Runs the jobs in one transaction on the history database.
    DbBatchResult RunJobBatch(std::vector<std::unique_ptr<CDbJob>>& jobs);

    std::filesystem::path HistoryPath() const { return m_folder / kHistoryFile; }
    std::filesystem::path UserPath() const { return m_folder / kUserFile; }

private:
    struct Connection {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        bool hasRow = false;
        std::string path;
        int columnCount = 0;
    };
    // One alias: its connection once open, and the lock that every operation
    // on it holds. Made on the first Open and kept for the object's life.
    struct Slot {
        std::recursive_timed_mutex lock;
        std::optional<Connection> connection;
        int loggedOpenFailure = 0;  // the open failure last logged
    };
    // The alias's connection with its lock held; none (and the code) when it is not open.
    struct HeldConnection {
        std::unique_lock<std::recursive_timed_mutex> lock;
        Connection* connection = nullptr;
        int code = 0;
    };
    using RowHandler = std::function<void()>;

    Slot* FindSlot(const std::string& alias) const;
    Slot& SlotOf(const std::string& alias);
    HeldConnection Hold(const std::string& alias) const;
    // The alias's lock, taken unless the deadline passed first.
    std::unique_lock<std::recursive_timed_mutex> LockUntil(const std::string& alias, Deadline deadline);
    int OpenKeyed(sqlite3** handle, const std::string& path, int flags);
    // Prepare, bind, step until done (calling onRow per row), finalise; SQLITE_DONE on success.
    int RunStatement(const std::string& alias, const std::string& text, const SqlParams& params,
                     const RowHandler& onRow);
    // Opens the alias on the file in the folder when the file exists; a failed open is logged.
    bool OpenDatabase(const char* alias, const char* file);
    std::string ColumnText(const std::string& alias, int column) const;
    CUserRecord ReadUserRow(const std::string& alias) const;

    std::filesystem::path m_folder;
    KeySource m_keySource;
    size_t m_jobCap;

    mutable std::mutex m_slotsLock;  // the map only; each slot has its own lock
    std::map<std::string, std::unique_ptr<Slot>> m_slots;

    // A delete left over: its batch statement and parameters.
    struct PendingDelete {
        std::string batch;
        SqlParams params;
    };
    // Under the history lock.
    void BuildHistoryIndex();
    // Under the history lock: one batch; SQLITE_DONE and the rows it deleted.
    int RunDeleteBatch(const PendingDelete& pending, Deadline deadline, int& deleted);

    std::mutex m_jobLock;
    std::vector<std::unique_ptr<CDbJob>> m_jobs;
    std::deque<PendingDelete> m_pendingDeletes;  // under m_jobLock
    bool m_indexWanted = false;                  // under m_jobLock
    std::atomic<bool> m_historyReady{true};
    size_t m_droppedJobs = 0;
    CEvent m_jobEvent;
};

// The process-wide database object over the database folder and the key settings.
CSqliteAccess& ProcessDatabase();

}  // namespace velmora
