/*
 * Decides whether a request for a file needs a live session: the root is redirected to the start
 * page, a guarded path without a valid session cookie goes to the login page, and the rest is left
 * to be served.
 */
#include "web/session_gate.h"

#include <optional>

#include "common/ascii_case.h"

namespace velmora::www {
namespace {

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

bool IsGuardedPath(std::string_view path) {
    return ContainsIgnoreCase(path, "htm") || EndsWithIgnoreCase(path, ".zvp") || EndsWithIgnoreCase(path, ".xml") ||
           EndsWithIgnoreCase(path, ".dat");
}

bool CheckWebSession(CWebRequest& request, std::string_view defaultPage, const SessionCheck& isLoggedIn) {
    const std::string_view page = defaultPage.empty() ? std::string_view(kDefaultPage) : defaultPage;
    const std::string& path = request.Path();
    if (path.empty() || path == "/") {
        request.Redirect(page);
        return true;
    }
    if (!IsGuardedPath(path)) return false;
    // The login page is itself guarded by its "htm", so without this exemption its redirect would
    // lead back to itself without end.
    if (EqualsIgnoreCase(path, std::string("/") + kDefaultPage)) return false;
    const std::optional<std::string> token = GetCookieValue(request, kSessionCookie);
    // An empty check counts as no session, since calling an empty std::function would throw.
    if (token && isLoggedIn && isLoggedIn(*token)) return false;
    request.Redirect(kDefaultPage);
    return true;
}

}  // namespace velmora::www
