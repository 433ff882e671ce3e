#pragma once
// Who a request comes from: the session cookie's token, looked up in the
// session table, names a user who must still be in the user database.
#include <chrono>
#include <optional>
#include <string>

#include "users/login_check_slots.h"
#include "users/login_throttle.h"
#include "users/session_table.h"
#include "users/user_store.h"
#include "web/web_request.h"

namespace velmora::www {

// A login's answer: the user when the password was right; busy when its check
// found no free slot in time, so it is unknown whether the password was right.
struct LoginAnswer {
    std::optional<CUserRecord> user;
    bool busy = false;
};

class CWebLogin {
public:
    CWebLogin(CUserStore& users, std::chrono::seconds idleLimit,
              CSessionTable::Clock clock = &std::chrono::steady_clock::now,
              std::size_t maxSessionsPerUser = CSessionTable::kDefaultMaxSessionsPerUser);

    CUserStore& Users() { return m_users; }

    // The user when the password is right (see CUserStore::Login); none at
    // once for a name longer than any user's, which is not counted. A pair of
    // name and client address that failed too often is refused without a
    // check, after a pause of at most a second, until its wait is over
    // (CLoginThrottle); the check itself waits for one of the bounded slots
    // (CLoginCheckSlots), where checks from the loopback address go first,
    // then those from addresses without recent failures. A check that waited
    // too long for its slot answers busy.
    LoginAnswer LogIn(const std::string& name, const std::string& password, const std::string& address);

    // The user of the request's live session (PassWord empty); none otherwise.
    std::optional<CUserRecord> CurrentUser(const CWebRequest& request);
    // For the page gate: the token belongs to a live session of an existing user.
    bool IsLiveToken(const std::string& token);
    // Opens a session and sets its cookie on the reply; false when no token could be made.
    bool StartSession(CWebRequest& request, const std::string& user);
    void EndSessionsOf(const std::string& user) { m_sessions.CloseUser(user); }
    // Ends the user's sessions but the request's own.
    void EndOtherSessionsOf(const std::string& user, const CWebRequest& request);

private:
    CUserStore& m_users;
    CSessionTable m_sessions;
    CLoginThrottle m_throttle;
    CLoginCheckSlots m_checks;
};

}  // namespace velmora::www
