/*
 * Splits a raw request target into a decoded, normalized path and an undecoded query. The path is
 * decoded before its dot segments are resolved, so "%2e%2e" acts like ".." and "%2F" like a
 * separator; the reverse order would let them through. Decoding happens once, so "%252e" stays as
 * the text "%2e".
 */
#include "web/request_target.h"

#include <vector>

#include "common/ascii_case.h"

namespace velmora::www {
namespace {

std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text, so a cut-off "%4" yields -1 and is refused; "%2F"
        // gives 2 * 16 + 15 = 47, a slash.
        const int high = i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0') return std::nullopt;
        out += decoded;
        i += 2;
    }
    return out;
}

std::string WithoutDotSegments(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 1;
    // Reaching the size itself gives "/a/" a last empty segment, which keeps its closing slash.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "..") {
            // At the root there is nothing to remove, so "/../a" becomes "/a".
            if (!segments.empty()) segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    // A path that ends in "/", "/." or "/.." names a folder.
    const bool folder = path.ends_with("/") || path.ends_with("/.") || path.ends_with("/..");
    std::string out;
    for (const std::string_view segment : segments) {
        out += '/';
        out += segment;
    }
    if (out.empty() || (folder && !out.ends_with("/"))) out += '/';
    return out;
}

}  // namespace

std::optional<RequestTarget> SplitRequestTarget(std::string_view target) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (target.size() >= scheme.size() && EqualsIgnoreCase(target.substr(0, scheme.size()), scheme)) {
            const std::size_t path = target.find_first_of("/?", scheme.size());
            target = path == std::string_view::npos ? std::string_view("/") : target.substr(path);
            break;
        }
    }
    // Splitting before decoding keeps an encoded "%3F" in the path.
    const std::size_t mark = target.find('?');
    const std::string_view rawPath = target.substr(0, mark);
    std::optional<std::string> path = PercentDecoded(rawPath);
    if (!path) return std::nullopt;
    if (path->empty() || path->front() != '/') path->insert(path->begin(), '/');
    RequestTarget split;
    split.path = WithoutDotSegments(*path);
    if (mark != std::string_view::npos) split.query = std::string(target.substr(mark + 1));
    return split;
}

}  // namespace velmora::www
