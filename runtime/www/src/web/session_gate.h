#pragma once
// The page gate: browsers reach pages and stored project files only with the
// cookie of a live session.
#include <functional>
#include <string>
#include <string_view>

#include "web/cookie_text.h"
#include "web/web_request.h"

namespace velmora::www {

inline constexpr const char* kDefaultPage = "login.html";

// Tells whether a session cookie value is the token of a live session.
using SessionCheck = std::function<bool(const std::string& token)>;

// True for a decoded, normalised path the gate guards: pages ("htm" in any
// letter case) and project and data files (".zvp", ".xml", ".dat").
bool IsGuardedPath(std::string_view path);

// The handler for "/": true when it answered (a redirect), false to let the
// file be served. It judges the request's decoded, normalised path.
bool CheckWebSession(CWebRequest& request, std::string_view defaultPage, const SessionCheck& isLoggedIn);

}  // namespace velmora::www
