/*
 * Sets up the web side of the runtime once and gives the manager a factory for its server threads.
 * The constructor fills one form table with the XML-DA, admin, user and file methods. Each thread
 * made later is given that same table and login object, so sessions and subscriptions are not tied
 * to one thread.
 */
#include "runtime/run_time_web_services.h"

#include <algorithm>

#include "admin/admin_methods.h"
#include "common/profile_store.h"
#include "database/sqlite_access.h"
#include "files/file_methods.h"
#include "manager/run_time_shell.h"
#include "users/user_methods.h"
#include "web/web_server_thread.h"
#include "xmlda/xml_da_methods.h"

namespace velmora::www {
namespace {

// How long a browser's session lasts without a request.
constexpr const char* kSessionIdleSetting = "SessionIdleSeconds";
constexpr uint32_t kDefaultSessionIdleSeconds = 900;
// How many sessions one user may hold at once.
constexpr const char* kSessionsPerUserSetting = "SessionsPerUser";

class CRunTimeWebThread final : public IWebServerThread {
public:
    CRunTimeWebThread(const CFormTable& forms, int port, CWebLogin& login) : m_thread(forms) {
        m_thread.SetPort(port);
        m_thread.SetDefaultPage(kDefaultPage);
        // The login object is captured by reference, so it must outlive the thread that checks
        // tokens through it.
        m_thread.SetSessionCheck([&login](const std::string& token) { return login.IsLiveToken(token); });
    }
    bool Start() override { return m_thread.Start(); }
    void Stop() override { m_thread.Stop(); }
    int BoundPort() const override { return m_thread.BoundPort(); }

private:
    CWebServerThread m_thread;
};

// A configured 0 is raised to 1 second, so the limit is never zero.
std::chrono::seconds SessionIdleLimit() {
    return std::chrono::seconds(
        std::max<uint32_t>(1, ReadRunTimeDword(kWebServerSection, kSessionIdleSetting, kDefaultSessionIdleSeconds)));
}

}  // namespace

// Members are built in the order the header declares them: m_service takes m_source and m_login
// takes m_users, so each must stay declared after the one it uses.
CRunTimeWebServices::CRunTimeWebServices(CRunTimeManager& manager)
    : m_source(manager),
      m_service(m_source, SteadyTickCount, ReadSubscriptionLimits(), ReadMaxReplyBytes()),
      m_users(ProcessDatabase()),
      m_login(m_users, SessionIdleLimit(), &std::chrono::steady_clock::now,
              ReadRunTimeDword(kWebServerSection, kSessionsPerUserSetting,
                               CSessionTable::kDefaultMaxSessionsPerUser)) {
    DefineXmlDaMethods(m_forms, m_service);
    DefineAdminMethods(m_forms, manager);
    DefineUserMethods(m_forms, m_login);
    FileMethodHooks hooks;
    hooks.stopRunTime = [&manager] { manager.Stop(); };
    hooks.quit = [&manager] {
        // The shell is looked up when an upload quits, not when the hook is made; without a shell
        // nothing is posted.
        if (IRunTimeShell* shell = manager.Shell()) shell->PostWebCommand(0);
    };
    DefineFileMethods(m_forms, m_login, std::move(hooks));
}

CRunTimeManager::WebThreadFactory CRunTimeWebServices::ThreadFactory() {
    return [this](CRunTimeManager&, int port) { return NewWebThread(port); };
}

std::unique_ptr<IWebServerThread> CRunTimeWebServices::NewWebThread(int port) {
    return std::make_unique<CRunTimeWebThread>(m_forms, port, m_login);
}

}  // namespace velmora::www
