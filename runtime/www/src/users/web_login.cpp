#include "users/web_login.h"

#include "web/cookie_text.h"

namespace velmora::www {

CWebLogin::CWebLogin(CUserStore& users, std::chrono::seconds idleLimit, CSessionTable::Clock clock)
    : m_users(users), m_sessions(idleLimit, std::move(clock)) {}

std::optional<CUserRecord> CWebLogin::CurrentUser(const CWebRequest& request) {
    const std::optional<std::string> token = GetCookieValue(request, kSessionCookie);
    if (!token) return std::nullopt;
    const std::optional<std::string> name = m_sessions.Touch(*token);
    if (!name) return std::nullopt;
    std::optional<CUserRecord> user = m_users.Find(*name);
    if (user) user->PassWord.clear();
    return user;
}

bool CWebLogin::IsLiveToken(const std::string& token) {
    const std::optional<std::string> name = m_sessions.Touch(token);
    return name && m_users.Find(*name).has_value();
}

bool CWebLogin::StartSession(CWebRequest& request, const std::string& user) {
    const std::string token = m_sessions.Open(user);
    if (token.empty()) return false;
    request.SetReplyCookie(std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    return true;
}

}  // namespace velmora::www
