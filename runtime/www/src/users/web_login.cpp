#include "users/web_login.h"

#include <algorithm>
#include <thread>

#include "common/run_log.h"
#include "web/cookie_text.h"

namespace velmora::www {
namespace {

constexpr std::chrono::seconds kRefusalPause{1};

// A text from outside as one log line: printable ASCII only, at most 64 characters.
std::string PrintableText(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 64)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

// The turn of a password check: the gateway's own tool and browser on the
// loopback address first, then addresses without recent failures, then the rest.
int CheckRank(const std::string& address, CLoginThrottle& throttle) {
    if (address == "127.0.0.1" || address == "::1") return 0;
    return throttle.HasFailed(address) ? 2 : 1;
}

}  // namespace

CWebLogin::CWebLogin(CUserStore& users, std::chrono::seconds idleLimit, CSessionTable::Clock clock,
                     std::size_t maxSessionsPerUser)
    : m_users(users),
      m_sessions(idleLimit, clock, maxSessionsPerUser),
      m_throttle(std::move(clock)),
      m_checks(CLoginCheckSlots::DefaultSlots()) {}

LoginAnswer CWebLogin::LogIn(const std::string& name, const std::string& password, const std::string& address) {
    // No user has such a name; the throttle keeps only names of a user's size.
    if (name.size() > kMaxUserNameBytes) return {};
    // A refusal takes its time too, so that a held-back client cannot spin.
    if (const auto wait = m_throttle.WaitLeft(name, address); wait > wait.zero()) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(wait, kRefusalPause));
        return {};
    }
    const CLoginCheckSlot slot(m_checks, address, CheckRank(address, m_throttle));
    if (!slot) return {std::nullopt, true};
    // Checks that queued for the slot while a failure began the wait stay unmade.
    if (m_throttle.WaitLeft(name, address) > std::chrono::steady_clock::duration::zero()) return {};
    std::optional<CUserRecord> user = m_users.Login(name, password);
    if (user) {
        m_throttle.Succeeded(name, address);
    } else if (m_throttle.Failed(name, address)) {
        LogRunEvent(kLogError, "Logins as \"" + PrintableText(name) + "\" from " + PrintableText(address) +
                                   " are held back after repeated wrong passwords");
    }
    return {std::move(user)};
}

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

void CWebLogin::EndOtherSessionsOf(const std::string& user, const CWebRequest& request) {
    m_sessions.CloseUser(user, GetCookieValue(request, kSessionCookie).value_or(""));
}

}  // namespace velmora::www
