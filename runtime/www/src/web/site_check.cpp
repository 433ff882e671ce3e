/*
 * Compares the host and port a browser claims to come from with those it sent the request to.
 * Origin, Referer and Host texts are parsed into a lower-case host and a port; two sites match
 * when both are equal and the host is one this server answers to. The foreign-request tests build
 * on this: Origin decides when it is present, Referer otherwise, and Host is judged alone.
 */
#include "web/site_check.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "common/ascii_case.h"

namespace velmora::www {
namespace {

constexpr std::string_view kScheme = "http://";
constexpr int kHttpPort = 80;

struct Authority {
    std::string host;  // lower case; IPv6 literals keep their brackets
    int port = kHttpPort;
};

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return out;
}

// The whole text must be a number: "80a" stops early and fails, an empty text fails, and "-1"
// parses but falls to the range check. Five characters are enough for 65535.
std::optional<int> ParsePort(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || text.size() > 5 || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

// "host", "host:port", "[v6]" or "[v6]:port".
std::optional<Authority> ParseAuthority(std::string_view text) {
    Authority authority;
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // What stands between the brackets is not checked here; IsIpLiteral judges it later.
        authority.host = Lower(text.substr(0, close + 1));
        rest = text.substr(close + 1);
    } else {
        const std::size_t colon = text.find(':');
        const std::string_view host = text.substr(0, colon);
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsNameChar)) return std::nullopt;
        authority.host = Lower(host);
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (!rest.empty()) {
        if (rest.front() != ':') return std::nullopt;
        const std::optional<int> port = ParsePort(rest.substr(1));
        if (!port) return std::nullopt;
        authority.port = *port;
    }
    return authority;
}

bool IsIpLiteral(const std::string& host) {
    std::array<unsigned char, 16> address;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), address.data()) == 1;
    }
    return inet_pton(AF_INET, host.c_str(), address.data()) == 1;
}

// The host must already be in lower case, as ParseAuthority returns it, because "localhost" is
// compared exactly.
bool IsServerName(const std::string& host, const CServerNames& names) {
    return IsIpLiteral(host) || host == "localhost" || names.Contains(host);
}

std::string MachineHostName() {
    char name[256] = {};
    // One byte less than the buffer is offered, so that a cut name still ends in a zero byte.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

// The machine's name is read once per process and added before the lower-casing, so it is treated
// like the configured ones. Contains lowers its argument too, which makes the match ignore ASCII
// case.
CServerNames::CServerNames(std::vector<std::string> configured) : m_names(std::move(configured)) {
    static const std::string machine = MachineHostName();
    if (!machine.empty()) m_names.push_back(machine);
    for (std::string& name : m_names) name = Lower(name);
}

bool CServerNames::Contains(std::string_view host) const {
    return std::find(m_names.begin(), m_names.end(), Lower(host)) != m_names.end();
}

std::vector<std::string> SplitNameList(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // A blank entry is dropped, so "a, ,b" gives two names.
        if (!name.empty()) names.emplace_back(name);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return names;
}

bool IsSameSite(std::string_view origin, const CWebRequest& request, const CServerNames& names) {
    if (origin.size() <= kScheme.size() || !EqualsIgnoreCase(origin.substr(0, kScheme.size()), kScheme)) return false;
    const std::optional<Authority> from = ParseAuthority(origin.substr(kScheme.size()));
    const std::optional<std::string> host = request.Header("Host");
    const std::optional<Authority> to = ParseAuthority(host ? *host : request.ServerAddress());
    if (!from || !to || from->host != to->host || from->port != to->port) return false;
    // Equal hosts are not enough: a foreign name rebound to this address would stand in both
    // Origin and Host, so the name must also be one of the server's.
    return IsServerName(to->host, names);
}

std::string OriginOfUrl(std::string_view url) {
    const std::size_t scheme = url.find("://");
    // Without "://" the result is empty, which IsSameSite refuses, so a Referer of that kind
    // counts as foreign.
    if (scheme == std::string_view::npos) return {};
    // The search starts past the scheme's own slashes; with no delimiter after the host the whole
    // URL is returned.
    const std::size_t end = url.find_first_of("/?#", scheme + 3);
    return std::string(url.substr(0, end));
}

bool IsForeignOrigin(const CWebRequest& request, const CServerNames& names) {
    const std::optional<std::string> origin = request.Header("Origin");
    return origin && !IsSameSite(*origin, request, names);
}

bool IsForeignHost(const CWebRequest& request, const CServerNames& names) {
    const std::optional<std::string> host = request.Header("Host");
    if (!host) return false;
    const std::optional<Authority> authority = ParseAuthority(*host);
    // The port plays no part here, and a Host that cannot be parsed counts as foreign.
    return !authority || !IsServerName(authority->host, names);
}

bool IsForeignReferer(const CWebRequest& request, const CServerNames& names) {
    if (request.Header("Origin")) return false;
    const std::optional<std::string> referer = request.Header("Referer");
    return referer && !referer->empty() && !IsSameSite(OriginOfUrl(*referer), request, names);
}

}  // namespace velmora::www
