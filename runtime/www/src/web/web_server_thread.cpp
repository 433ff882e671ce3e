#include "web/web_server_thread.h"

#include <sys/resource.h>

#include <algorithm>

#include "common/file_ops.h"
#include "common/profile_store.h"
#include "common/run_log.h"

namespace velmora::www {
namespace {

constexpr int kMostWorkerThreads = 1024;
constexpr int kLeastTimeoutMs = 100;
constexpr int kMostTimeoutMs = 600000;
constexpr uint32_t kLeastReplyBytes = 1024;
constexpr int kConnectionsPerWorker = 32;
// Files the rest of the runtime may open beside the web connections.
constexpr rlim_t kOtherFiles = 512;

// Thirty-two connections a worker, within the open-file limit.
int ConnectionCap(int workerThreads) {
    const rlim_t wanted = static_cast<rlim_t>(kConnectionsPerWorker) * static_cast<rlim_t>(workerThreads);
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return static_cast<int>(wanted);
    const rlim_t room = files.rlim_cur > 2 * kOtherFiles ? files.rlim_cur - kOtherFiles : files.rlim_cur / 2;
    return static_cast<int>(std::max<rlim_t>(std::min(wanted, room), static_cast<rlim_t>(workerThreads)));
}

// A WebServer value clamped into its bounds; missing gives the default.
int ReadBounded(const char* name, int defaultValue, int least, int most) {
    const uint32_t value = ReadRunTimeDword(kWebServerSection, name, static_cast<uint32_t>(defaultValue));
    return static_cast<int>(std::clamp<uint32_t>(value, static_cast<uint32_t>(least), static_cast<uint32_t>(most)));
}

}  // namespace

std::size_t ReadMaxReplyBytes() {
    return std::max(kLeastReplyBytes, ReadRunTimeDword(kWebServerSection, kMaxReplySetting,
                                                       static_cast<uint32_t>(kDefaultMaxReplyBytes)));
}

CWebServerThread::CWebServerThread(const CFormTable& forms) : m_forms(forms) {}

CWebServerThread::~CWebServerThread() { Stop(); }

bool CWebServerThread::Start() {
    if (m_server) return true;
    WebServerOptions options;
    options.port = m_port;
    options.bindAddress = ReadRunTimeString(kWebServerSection, kBindAddressSetting, "");
    options.maxBodyBytes = ReadRunTimeDword(kWebServerSection, kMaxBodySetting, kDefaultMaxBodyBytes);
    // Room for at least one body of the largest size.
    options.maxBodiesInFlight = std::max<std::size_t>(
        options.maxBodyBytes, ReadRunTimeDword(kWebServerSection, kMaxBodiesInFlightSetting, kDefaultMaxBodiesInFlight));
    // One address holds a quarter of that, or one body of the largest size.
    options.maxBodiesPerAddress = std::max(options.maxBodyBytes, options.maxBodiesInFlight / 4);
    options.maxReplyBytes = ReadMaxReplyBytes();
    // Room for one reply of the largest size beside the item texts a Read
    // writes it from (or the room a growing text takes ahead of its bytes).
    options.maxRepliesInFlight = std::max<std::size_t>(
        2 * options.maxReplyBytes,
        ReadRunTimeDword(kWebServerSection, kMaxRepliesInFlightSetting, kDefaultMaxRepliesInFlight));
    // One address holds a quarter of that, or room for one reply of the largest size.
    options.maxRepliesPerAddress = std::max(2 * options.maxReplyBytes, options.maxRepliesInFlight / 4);
    options.hostNames = SplitNameList(ReadRunTimeString(kWebServerSection, kHostNamesSetting, ""));
    options.workerThreads = ReadBounded(kWorkerThreadsSetting, options.workerThreads, 1, kMostWorkerThreads);
    // One address holds a quarter of the workers, or one worker.
    options.workersPerAddress =
        ReadBounded(kWorkersPerAddressSetting, std::max(options.workerThreads / 4, 1), 1, options.workerThreads);
    options.maxConnections = ConnectionCap(options.workerThreads);
    options.requestTimeoutMs = ReadBounded(kRequestTimeoutSetting, options.requestTimeoutMs, kLeastTimeoutMs, kMostTimeoutMs);
    options.keepAliveTimeoutMs =
        ReadBounded(kKeepAliveTimeoutSetting, options.keepAliveTimeoutMs, kLeastTimeoutMs, kMostTimeoutMs);
    options.webRoot = m_webRoot.empty() ? ProgramFolder() / "www" : m_webRoot;
    options.defaultPage = m_defaultPage.empty() ? std::string(kDefaultPage) : m_defaultPage;
    options.isLoggedIn = m_sessionCheck;
    auto server = std::make_unique<CWebServer>(m_forms, std::move(options));
    if (!server->Start()) return false;
    LogRunEvent(kLogInfo, "Web server listening on port " + std::to_string(server->BoundPort()));
    m_server = std::move(server);
    return true;
}

void CWebServerThread::Stop() {
    if (!m_server) return;
    m_server->Stop();
    m_server.reset();
    LogRunEvent(kLogInfo, "Web server stopped");
}

}  // namespace velmora::www
