#pragma once
// The table of web methods by name. Each answers "/goform/<name>",
// "/soap/<name>" and "/soap" with a SOAPAction ending in the name.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "web/web_request.h"

namespace velmora::www {

// A web method finishes the request itself.
using WebMethod = std::function<void(CWebRequest& request, const std::string& name, const std::string& text)>;

// What the dispatcher asks of a request before the method runs.
struct FormRules {
    // The method changes the gateway or its users: only a POST reaches it.
    bool postOnly = false;
    // A Host header that names none of the server's names (a name that may
    // have been rebound to this host) is refused; a request without Host passes.
    bool serverHostOnly = false;
    // A Referer that names another site is refused.
    bool sameSiteReferer = false;
};

// XML-DA methods: any client under any host name.
inline constexpr FormRules kAnyHostReading{};
inline constexpr FormRules kAnyHostChange{.postOnly = true};
// Methods that read the gateway's configuration, users or files.
inline constexpr FormRules kGatewayReading{.serverHostOnly = true};
// Methods that change the gateway or its users.
inline constexpr FormRules kGatewayChange{.postOnly = true, .serverHostOnly = true, .sameSiteReferer = true};

struct FormEntry {
    WebMethod method;
    FormRules rules;
};

class CFormTable {
public:
    // Names compare exactly, letter case included; a second definition replaces the first.
    void Define(std::string name, WebMethod method, FormRules rules = kAnyHostReading) {
        m_methods[std::move(name)] = FormEntry{std::move(method), rules};
    }
    const FormEntry* Find(std::string_view name) const {
        const auto found = m_methods.find(name);
        return found == m_methods.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, FormEntry, std::less<>> m_methods;
};

}  // namespace velmora::www
