#pragma once
// The request's cookie text: "name=value" parts separated by ";".
#include <optional>
#include <string>
#include <string_view>

#include "web/web_request.h"

namespace velmora::www {

// The cookie of a logged-in browser: a random session token, never a user name.
inline constexpr const char* kSessionCookie = "VelmoraSession";

// The value of the first cookie part "<name>=<value>" whose name (blanks
// trimmed) equals the name exactly; none when there is no such part.
std::optional<std::string> GetCookieValue(const CWebRequest& request, std::string_view name);

// The cookie text without the parts of that name, the others unchanged.
std::string CookieTextWithout(std::string_view text, std::string_view name);

}  // namespace velmora::www
