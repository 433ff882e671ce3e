#pragma once
// Which site a browser request comes from. A browser names the page that sent
// a request in Origin (and in Referer); a request from another site, or one
// addressed to a name that may have been rebound to this host, is refused.
// SOAP clients and the tool send neither header.
#include <string>
#include <string_view>
#include <vector>

#include "web/web_request.h"

namespace velmora::www {

inline constexpr const char* kCrossSiteRefusal = "Requests from another site are refused";

// The names besides IP literals and "localhost" under which this server may
// be addressed: the machine's host name and the configured names.
class CServerNames {
public:
    explicit CServerNames(std::vector<std::string> configured);
    bool Contains(std::string_view host) const;

private:
    std::vector<std::string> m_names;
};

// The comma-separated names of a setting, blanks around them removed.
std::vector<std::string> SplitNameList(std::string_view list);

// True when the origin ("http://host[:port]") is the address the request was
// sent to (its Host header, else the server address) and that host is an IP
// literal, "localhost" or one of the names.
bool IsSameSite(std::string_view origin, const CWebRequest& request, const CServerNames& names);
// The origin part of a URL ("http://host:port/page" gives "http://host:port").
std::string OriginOfUrl(std::string_view url);

// A request whose Origin names another site.
bool IsForeignOrigin(const CWebRequest& request, const CServerNames& names);
// A request whose Host header names none of this server's names: an IP
// literal, "localhost" or one of the names. A request without Host (the tool
// sends none) names no other.
bool IsForeignHost(const CWebRequest& request, const CServerNames& names);
// A request without Origin whose Referer names another site (an empty
// Referer names none).
bool IsForeignReferer(const CWebRequest& request, const CServerNames& names);

}  // namespace velmora::www
