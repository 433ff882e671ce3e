#pragma once
// The log page's records: lines arrive from any thread into a pending list under
// a lock and never wait for the window; the window's timer moves them into the
// shown records, at most 1024, the oldest leaving first. The pending list keeps
// at most as many, since older ones would leave at the next move anyway.
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

struct LogRecord {
    std::string text;
    std::chrono::system_clock::time_point time;
    int level = 0;
};

class CLogStaging {
public:
    static constexpr std::size_t kMaxShown = 1024;

    explicit CLogStaging(bool errorsOnly) : m_errorsOnly(errorsOnly) {}

    bool ErrorsOnly() const { return m_errorsOnly; }
    // Any thread. Dropped when errors only are kept and the level is 0, or once closed.
    void AddEntry(int level, std::string_view text);
    // From now on every line is dropped (the window is going away).
    void Close();

    // The window's thread: moves the pending records in; answers how many came.
    std::size_t MoveStaged();
    // The window's thread.
    const std::deque<LogRecord>& Shown() const { return m_shown; }

private:
    const bool m_errorsOnly;
    std::mutex m_lock;
    bool m_closed = false;
    std::deque<LogRecord> m_pending;
    std::deque<LogRecord> m_shown;
};

}  // namespace velmora
