#pragma once
// Slows down password guessing. Failed logins are counted per user name and
// per client address; once either has failed five times, the pair of name and
// address that fails waits before its next try: 1 s, then twice as long after
// every further failure, at most 60 s. Other pairs are not held back, so a
// flood from one address does not lock the user out elsewhere. Counts are
// forgotten after a quiet quarter of an hour, and the tables are bounded.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace velmora::www {

class CLoginThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::seconds kFirstWait{1};
    static constexpr std::chrono::seconds kLongestWait{60};
    static constexpr std::chrono::minutes kForgetAfter{15};
    static constexpr std::size_t kMaxEntries = 4096;

    explicit CLoginThrottle(Clock clock = &std::chrono::steady_clock::now);

    // What is left of the pair's wait, zero when it may try now. While it
    // waits, a login is refused without a check.
    std::chrono::steady_clock::duration WaitLeft(const std::string& name, const std::string& address);
    // Counts a wrong password; true when the pair has just begun to be held
    // back (once until it logs in or is forgotten), for the log.
    bool Failed(const std::string& name, const std::string& address);
    // The address failed a login in the last quarter of an hour.
    bool HasFailed(const std::string& address);
    // A right password ends the pair's wait.
    void Succeeded(const std::string& name, const std::string& address);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Count {
        int failures = 0;
        TimePoint lastFailure;
    };
    struct PairState {
        int heldFailures = 0;  // failures while held back
        TimePoint lastFailure;
        TimePoint waitUntil;
    };
    template <typename Table>
    static void MakeRoom(Table& table, TimePoint now);

    const Clock m_clock;
    std::mutex m_mutex;
    std::map<std::string, Count> m_names;
    std::map<std::string, Count> m_addresses;
    std::map<std::pair<std::string, std::string>, PairState> m_pairs;
};

}  // namespace velmora::www
