#pragma once
// The sqlcipher command-line tool, run without a shell: the key pragma and the
// SQL go in on standard input, so the key never shows in an argument list.
#include <chrono>
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace velmora::testing {

struct SqlcipherAnswer {
    enum class Ending { Exited, NotStarted, TimedOut };

    Ending ending = Ending::NotStarted;
    std::string out;  // standard output
    std::string err;  // standard error

    // Both streams, output first; "<not started>" or "<timed out>" when the tool did not finish.
    std::string Printed() const;
};

// Runs `sqlcipher -batch <database>` with a 5 s busy wait, so a read waits for
// a writer's commit instead of failing with "database is locked". A tool still
// running at the limit is killed.
SqlcipherAnswer RunSqlcipherTool(const std::filesystem::path& database, const std::string& key,
                                 const std::string& sql, std::chrono::milliseconds limit = std::chrono::seconds(20));

// True while a statement of another connection reads the database: it holds
// the file's shared lock, so no other connection gets the exclusive one.
bool IsBeingRead(const std::filesystem::path& database, const std::string& key);

// Another sqlcipher process that holds the database's exclusive lock until
// Release or the end of the object: its SQL comes from a pipe kept open.
class CSqlcipherLockHolder {
public:
    CSqlcipherLockHolder(const std::filesystem::path& database, const std::string& key);
    ~CSqlcipherLockHolder();
    CSqlcipherLockHolder(const CSqlcipherLockHolder&) = delete;
    CSqlcipherLockHolder& operator=(const CSqlcipherLockHolder&) = delete;

    // True once the process says it holds the lock, within the limit.
    bool Holds(std::chrono::milliseconds limit);
    // True while the process runs.
    bool IsRunning();
    // Ends the pipe, so the process lets the lock go and ends; true when it ended by itself.
    bool Release();

private:
    pid_t m_pid = -1;
    int m_input = -1;   // the process's standard input
    int m_output = -1;  // its standard output and error
    std::string m_said;
};

// Upper-case hexadecimal of the bytes, as SQLite's hex() prints them.
std::string HexText(const std::string& bytes);

}  // namespace velmora::testing
