#pragma once
// The page gate: browsers reach pages only with a login cookie.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "web/web_request.h"

namespace velmora::www {

inline constexpr const char* kDefaultPage = "login.html";
inline constexpr const char* kLoginCookie = "username";

// Tells whether a login cookie value names a user that may see the pages.
using SessionCheck = std::function<bool(const std::string& cookieValue)>;

// The value of the first cookie part "<name>=<value>" whose name (blanks
// trimmed) equals the name exactly; none when there is no such part.
std::optional<std::string> GetCookieValue(const CWebRequest& request, std::string_view name);

// The handler for "/": true when it answered (a redirect), false to let the
// files be served. The url is the path with its query.
bool CheckWebSession(CWebRequest& request, std::string_view url, std::string_view defaultPage,
                     const SessionCheck& isLoggedIn);

}  // namespace velmora::www
