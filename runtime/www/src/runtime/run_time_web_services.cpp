#include "runtime/run_time_web_services.h"

#include <algorithm>

#include "admin/admin_methods.h"
#include "database/sqlite_access.h"
#include "web/web_server_thread.h"
#include "xmlda/xml_da_methods.h"

namespace velmora::www {
namespace {

class CRunTimeWebThread final : public IWebServerThread {
public:
    CRunTimeWebThread(const CFormTable& forms, int port) : m_thread(forms) {
        m_thread.SetPort(port);
        m_thread.SetDefaultPage(kDefaultPage);
        m_thread.SetSessionCheck(&IsUserName);
    }
    bool Start() override { return m_thread.Start(); }
    void Stop() override { m_thread.Stop(); }

private:
    // A login cookie lets a browser see the pages when it names a user exactly.
    static bool IsUserName(const std::string& cookieValue) {
        CUserList users;
        ProcessDatabase().LoadUsers(users);
        return std::any_of(users.begin(), users.end(),
                           [&](const CUserRecord& user) { return user.UserName == cookieValue; });
    }

    CWebServerThread m_thread;
};

}  // namespace

CRunTimeWebServices::CRunTimeWebServices(CRunTimeManager& manager) : m_source(manager), m_service(m_source, SteadyTickCount, ReadSubscriptionLimits()) {
    DefineXmlDaMethods(m_forms, m_service);
    DefineAdminMethods(m_forms, manager);
}

CRunTimeManager::WebThreadFactory CRunTimeWebServices::ThreadFactory() {
    return [this](CRunTimeManager&, int port) { return NewWebThread(port); };
}

std::unique_ptr<IWebServerThread> CRunTimeWebServices::NewWebThread(int port) {
    return std::make_unique<CRunTimeWebThread>(m_forms, port);
}

}  // namespace velmora::www
