#pragma once
// The runtime's web server, started and stopped by the runtime manager. Stop
// joins the engine's workers.
#include <memory>
#include <string>

#include "web/form_table.h"
#include "web/web_server.h"

namespace velmora::www {

// Runtime profile section and values of the web server.
inline constexpr const char* kWebServerSection = "WebServer";
inline constexpr const char* kMaxBodySetting = "MaxRequestBody";
inline constexpr const char* kBindAddressSetting = "BindAddress";
inline constexpr uint32_t kDefaultMaxBodyBytes = 16u << 20;
inline constexpr const char* kWorkerThreadsSetting = "WorkerThreads";
inline constexpr const char* kRequestTimeoutSetting = "RequestTimeout";
inline constexpr const char* kKeepAliveTimeoutSetting = "KeepAliveTimeout";
inline constexpr const char* kMaxBodiesInFlightSetting = "MaxBodiesInFlight";
inline constexpr uint32_t kDefaultMaxBodiesInFlight = 64u << 20;
inline constexpr const char* kHostNamesSetting = "HostNames";
inline constexpr const char* kMaxReplySetting = "MaxReplyBytes";
inline constexpr const char* kMaxRepliesInFlightSetting = "MaxRepliesInFlight";
inline constexpr uint32_t kDefaultMaxRepliesInFlight = 64u << 20;
inline constexpr const char* kWorkersPerAddressSetting = "WorkersPerAddress";

// The WebServer value MaxReplyBytes, at least a kilobyte; missing gives the default.
std::size_t ReadMaxReplyBytes();

class CWebServerThread {
public:
    explicit CWebServerThread(const CFormTable& forms);
    ~CWebServerThread();
    CWebServerThread(const CWebServerThread&) = delete;
    CWebServerThread& operator=(const CWebServerThread&) = delete;

    void SetPort(int port) { m_port = port; }
    void SetDefaultPage(std::string page) { m_defaultPage = std::move(page); }
    // The program folder's "www" unless set.
    void SetWebRoot(std::filesystem::path root) { m_webRoot = std::move(root); }
    void SetSessionCheck(SessionCheck check) { m_sessionCheck = std::move(check); }

    // Reads the settings and opens the server on the port or one of the five
    // after it. False when none could be opened.
    bool Start();
    void Stop();
    int BoundPort() const { return m_server ? m_server->BoundPort() : 0; }

private:
    const CFormTable& m_forms;
    int m_port = 80;
    std::string m_defaultPage;
    std::filesystem::path m_webRoot;
    SessionCheck m_sessionCheck;
    std::unique_ptr<CWebServer> m_server;
};

}  // namespace velmora::www
