#pragma once
// Logged-in browsers: a random token per login, mapped to the user name on the
// server and dropped after an idle time. The token is all a browser holds.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::www {

class CSessionTable {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // 128 random bits and more: 32 bytes, 64 hexadecimal characters.
    static constexpr std::size_t kTokenBytes = 32;
    // Beyond this many sessions the one idle longest is dropped.
    static constexpr std::size_t kMaxSessions = 256;
    // Beyond this many sessions of one user that user's session idle longest is dropped.
    static constexpr std::size_t kDefaultMaxSessionsPerUser = 16;

    explicit CSessionTable(std::chrono::seconds idleLimit, Clock clock = &std::chrono::steady_clock::now,
                           std::size_t maxSessionsPerUser = kDefaultMaxSessionsPerUser);

    // A new session for the user; empty when no random token could be made.
    std::string Open(const std::string& user);
    // The user of a live session, whose idle time starts again; none for an
    // unknown or expired token (an expired one is dropped).
    std::optional<std::string> Touch(const std::string& token);
    // Ends every session of the user but the one of `keepToken`.
    void CloseUser(const std::string& user, const std::string& keepToken = {});

private:
    struct Session {
        std::string user;
        std::chrono::steady_clock::time_point lastUse;
    };
    void DropExpired(std::chrono::steady_clock::time_point now);

    const std::chrono::seconds m_idleLimit;
    const Clock m_clock;
    const std::size_t m_maxSessionsPerUser;
    std::mutex m_mutex;
    std::map<std::string, Session, std::less<>> m_sessions;
};

}  // namespace velmora::www
