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

// Methods that change the gateway or its users also refuse a request whose
// Referer names another site.
enum class RefererCheck { kNone, kSameSite };

struct FormEntry {
    WebMethod method;
    RefererCheck referer = RefererCheck::kNone;
};

class CFormTable {
public:
    // Names compare exactly, letter case included; a second definition replaces the first.
    void Define(std::string name, WebMethod method, RefererCheck referer = RefererCheck::kNone) {
        m_methods[std::move(name)] = FormEntry{std::move(method), referer};
    }
    const FormEntry* Find(std::string_view name) const {
        const auto found = m_methods.find(name);
        return found == m_methods.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, FormEntry, std::less<>> m_methods;
};

}  // namespace velmora::www
