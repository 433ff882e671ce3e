#pragma once
// The embedded HTTP server: tries the port and the five after it and serves
// it with the HTTP engine. Each whole request runs the handlers in order:
// "/soap" (SOAP dispatcher), "/goform" (form table), "/" (page gate), then the
// file from the web root.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/address_failures.h"
#include "web/byte_budget.h"
#include "web/form_table.h"
#include "web/http_engine.h"
#include "web/reply_limit.h"
#include "web/session_gate.h"
#include "web/site_check.h"

namespace velmora::www {

struct WebServerOptions {
    int port = 80;
    int portRetries = 5;
    std::string bindAddress;  // empty: every interface
    std::filesystem::path webRoot;
    std::string defaultPage = kDefaultPage;
    std::size_t maxBodyBytes = 16u << 20;
    std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
    // The bytes of all bodies held at once, and of the bodies of one client
    // address; a body whose bytes pass either is answered 503.
    std::size_t maxBodiesInFlight = 64u << 20;
    std::size_t maxBodiesPerAddress = 16u << 20;
    // The bytes of all replies being built at once, and of the replies of one
    // client address; a request whose reply finds no room is answered 503.
    std::size_t maxRepliesInFlight = 64u << 20;
    std::size_t maxRepliesPerAddress = 32u << 20;
    // Names besides IP literals, "localhost" and the machine's host name under
    // which browsers may address the server.
    std::vector<std::string> hostNames;
    // The workers that run whole requests; a connection waiting for its
    // request holds none.
    int workerThreads = 128;
    // The connections one client address may hold open at once, and so its
    // requests in flight; past them its longest idle connection that has not
    // sent a whole request makes room, or the new one is closed unread.
    int workersPerAddress = 32;
    // The connections of all addresses at once, made room for the same way.
    int maxConnections = 4096;
    // The longest a client may take to send a request's header, and its whole
    // body; and the longest a reply may stand still while the client reads it.
    int requestTimeoutMs = 2000;
    // The longest a keep-alive connection may wait idle for its next request.
    int keepAliveTimeoutMs = 2000;
    SessionCheck isLoggedIn;
    // The time by which one address's failure lines are paced.
    CAddressFailures::Clock failureClock = &std::chrono::steady_clock::now;
};

class CWebServer : private IHttpHandler {
public:
    CWebServer(const CFormTable& forms, WebServerOptions options);
    ~CWebServer();
    CWebServer(const CWebServer&) = delete;
    CWebServer& operator=(const CWebServer&) = delete;

    // False when no port of the range could be opened.
    bool Start();
    // Closes the listener and every connection and joins the workers.
    void Stop();
    // The port actually bound, 0 when not listening.
    int BoundPort() const { return m_boundPort; }
    // How many client addresses hold connections now.
    std::size_t ConnectedAddresses() const { return m_engine ? m_engine->Addresses() : 0; }

private:
    std::optional<HttpReplyOut> CheckHead(const RequestHead& head, const HttpPeer& peer) override;
    HttpReplyOut Serve(const RequestHead& head, std::string body, const HttpPeer& peer) override;
    void Failed(const std::string& address, const std::string& text) override;
    // The request as the handlers see it; none when its target is no path.
    std::optional<CWebRequest> MakeRequest(const RequestHead& head, const HttpPeer& peer) const;
    // Runs the handlers or serves the file; the reply is charged to the share.
    void Dispatch(CWebRequest& request, CByteShare& replies);
    bool TryPort(int port);

    const CFormTable& m_forms;
    WebServerOptions m_options;
    CServerNames m_names;
    CByteBudget m_bodyBudget;
    CByteBudget m_replyBudget;
    CAddressFailures m_failures;
    std::unique_ptr<CHttpEngine> m_engine;
    std::atomic<int> m_boundPort{0};
};

}  // namespace velmora::www
