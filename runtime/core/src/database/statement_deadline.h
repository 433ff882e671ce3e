#pragma once
// Stops a connection's statements once a deadline has passed, for as long as
// it lives: a running statement is interrupted, and a wait for another
// connection's lock on the file ends at the deadline too.
#include "database/sqlite_access.h"

namespace velmora {

class CStatementDeadline {
public:
    // At the end the connection waits for locks as it did before (kBusyTimeoutMs).
    CStatementDeadline(sqlite3* db, CSqliteAccess::Deadline deadline);
    ~CStatementDeadline();
    CStatementDeadline(const CStatementDeadline&) = delete;
    CStatementDeadline& operator=(const CStatementDeadline&) = delete;

private:
    static int Passed(void* self);
    static int WaitForLock(void* self, int attempts);

    sqlite3* m_db;
    CSqliteAccess::Deadline m_deadline;
};

}  // namespace velmora
