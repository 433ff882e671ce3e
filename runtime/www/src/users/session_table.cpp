#include "users/session_table.h"

#include <algorithm>

#include "users/random_text.h"

namespace velmora::www {

CSessionTable::CSessionTable(std::chrono::seconds idleLimit, Clock clock)
    : m_idleLimit(idleLimit), m_clock(std::move(clock)) {}

std::string CSessionTable::Open(const std::string& user) {
    std::string token = RandomHex(kTokenBytes);
    if (token.empty()) return token;
    std::lock_guard lock(m_mutex);
    const auto now = m_clock();
    DropExpired(now);
    if (m_sessions.size() >= kMaxSessions) {
        m_sessions.erase(std::min_element(m_sessions.begin(), m_sessions.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        }));
    }
    m_sessions[token] = Session{user, now};
    return token;
}

std::optional<std::string> CSessionTable::Touch(const std::string& token) {
    std::lock_guard lock(m_mutex);
    const auto found = m_sessions.find(token);
    if (found == m_sessions.end()) return std::nullopt;
    const auto now = m_clock();
    if (now - found->second.lastUse >= m_idleLimit) {
        m_sessions.erase(found);
        return std::nullopt;
    }
    found->second.lastUse = now;
    return found->second.user;
}

void CSessionTable::CloseUser(const std::string& user) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_sessions, [&](const auto& entry) { return entry.second.user == user; });
}

void CSessionTable::DropExpired(std::chrono::steady_clock::time_point now) {
    std::erase_if(m_sessions, [&](const auto& entry) { return now - entry.second.lastUse >= m_idleLimit; });
}

}  // namespace velmora::www
