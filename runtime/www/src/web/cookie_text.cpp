/*
 * Finds a value in cookie text, or rebuilds the text without one name, by cutting it into views
 * and copying what is returned. The lookup drops empty parts between separators, while the removal
 * walks the text itself so that kept parts stay as they were.
 */
#include "web/cookie_text.h"

#include <algorithm>
#include <vector>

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

std::string_view PartName(std::string_view part) { return Trimmed(part.substr(0, part.find('='))); }

}  // namespace

std::optional<std::string> GetCookieValue(const CWebRequest& request, std::string_view name) {
    if (!request.HasCookie() || request.CookieText().empty()) return std::nullopt;
    for (std::string_view part : SplitKeepLast(request.CookieText(), ';')) {
        const std::vector<std::string_view> pieces = SplitKeepLast(part, '=');
        // "a=" splits into "a" and an empty last piece, so it gives an empty value; "a" alone is
        // one piece and is passed over.
        if (pieces.size() >= 2 && Trimmed(pieces[0]) == name) return std::string(pieces[1]);
    }
    return std::nullopt;
}

std::string CookieTextWithout(std::string_view text, std::string_view name) {
    std::string kept;
    bool dropped = false;
    std::size_t start = 0;
    // Equality is let through so that the empty part behind a final ";" is walked too and the
    // separator kept.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string_view part = text.substr(start, end - start);
        if (PartName(part) == name) {
            dropped = true;
        } else {
            // The first part kept after a dropped one takes no separator and loses its blanks:
            // "a=1; b=2; c=3" without "a" becomes "b=2; c=3".
            if (start > 0 && !(dropped && kept.empty())) kept += ';';
            kept += dropped && kept.empty() ? Trimmed(part) : part;
        }
        start = end + 1;
    }
    return kept;
}

}  // namespace velmora::www
