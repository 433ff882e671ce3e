#include "web/session_gate.h"

#include <vector>

#include "common/ascii_case.h"

namespace velmora::www {
namespace {

// Splits at a separator, dropping empty pieces except the one after the last separator.
std::vector<std::string_view> SplitKeepLast(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos) {
            pieces.push_back(piece);
            return pieces;
        }
        if (!piece.empty()) pieces.push_back(piece);
        start = end + 1;
    }
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::string> GetCookieValue(const CWebRequest& request, std::string_view name) {
    if (!request.HasCookie() || request.CookieText().empty()) return std::nullopt;
    for (std::string_view part : SplitKeepLast(request.CookieText(), ';')) {
        const std::vector<std::string_view> pieces = SplitKeepLast(part, '=');
        if (pieces.size() >= 2 && Trimmed(pieces[0]) == name) return std::string(pieces[1]);
    }
    return std::nullopt;
}

bool CheckWebSession(CWebRequest& request, std::string_view url, std::string_view defaultPage,
                     const SessionCheck& isLoggedIn) {
    const std::string_view page = defaultPage.empty() ? std::string_view(kDefaultPage) : defaultPage;
    if (url.empty() || url == "/") {
        request.Redirect(page);
        return true;
    }
    // Pages are told by "htm" in any letter case, so "/X.HTM" cannot pass unchecked.
    if (!ContainsIgnoreCase(url, "htm")) return false;
    if (url == "/login.html") return false;
    const std::optional<std::string> user = GetCookieValue(request, kLoginCookie);
    if (user && isLoggedIn && isLoggedIn(*user)) return false;
    request.Redirect(kDefaultPage);
    return true;
}

}  // namespace velmora::www
