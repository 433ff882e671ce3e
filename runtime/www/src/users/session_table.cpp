/*
 * Keeps sessions in a map from token to user and last use, with one mutex around every access.
 * Open clears expired entries, makes room if a cap is reached and then inserts; Touch checks the
 * idle time and restarts it; CloseUser removes by user name. Expiry happens only inside these
 * calls, so an idle session stays in the map until one of them meets it.
 */
#include "users/session_table.h"

#include <algorithm>

#include "users/random_text.h"

namespace velmora::www {

CSessionTable::CSessionTable(std::chrono::seconds idleLimit, Clock clock, std::size_t maxSessionsPerUser)
    : m_idleLimit(idleLimit),
      m_clock(std::move(clock)),
      m_maxSessionsPerUser(std::max<std::size_t>(1, maxSessionsPerUser)) {}

std::string CSessionTable::Open(const std::string& user) {
    // The token is made before the lock, so other requests do not wait for the generator.
    std::string token = RandomHex(kTokenBytes);
    if (token.empty()) return token;
    std::lock_guard lock(m_mutex);
    const auto now = m_clock();
    // Expired sessions go first, or they would count towards both caps and push out live ones.
    DropExpired(now);
    // A user at its cap gives way to itself, so one user never evicts the others.
    const auto own = std::count_if(m_sessions.begin(), m_sessions.end(),
                                   [&](const auto& entry) { return entry.second.user == user; });
    const bool userFull = static_cast<std::size_t>(own) >= m_maxSessionsPerUser;
    if (userFull || m_sessions.size() >= kMaxSessions) {
        auto longestIdle = m_sessions.end();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (userFull && it->second.user != user) continue;
            if (longestIdle == m_sessions.end() || it->second.lastUse < longestIdle->second.lastUse) longestIdle = it;
        }
        // There is always an entry to erase: a full user has at least one session because the cap
        // is at least 1, and a full table is not empty.
        m_sessions.erase(longestIdle);
    }
    m_sessions[token] = Session{user, now};
    return token;
}

std::optional<std::string> CSessionTable::Touch(const std::string& token) {
    std::lock_guard lock(m_mutex);
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end()) return std::nullopt;
    const auto now = m_clock();
    // Idle for exactly the limit is already expired: with 600 seconds, 599 passes and 600 does
    // not.
    if (now - found->second.lastUse >= m_idleLimit) {
        m_sessions.erase(found);
        return std::nullopt;
    }
    found->second.lastUse = now;
    return found->second.user;
}

void CSessionTable::CloseUser(const std::string& user, const std::string& keepToken) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_sessions, [&](const auto& entry) { return entry.second.user == user && entry.first != keepToken; });
}

// The caller holds m_mutex; locking it again here would deadlock.
void CSessionTable::DropExpired(std::chrono::steady_clock::time_point now) {
    std::erase_if(m_sessions, [&](const auto& entry) { return now - entry.second.lastUse >= m_idleLimit; });
}

}  // namespace velmora::www
