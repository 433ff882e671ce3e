#pragma once
// The embedded HTTP server over civetweb: tries the port and the five after
// it, reads each request's body (bounded) and runs the handlers in order:
// "/soap" (SOAP dispatcher), "/goform" (form table), "/" (page gate), then
// civetweb serves the file from the web root.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "web/address_failures.h"
#include "web/address_workers.h"
#include "web/byte_budget.h"
#include "web/body_deadlines.h"
#include "web/form_table.h"
#include "web/reply_limit.h"
#include "web/session_gate.h"
#include "web/site_check.h"

struct mg_context;
struct mg_connection;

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
    // Every connection holds a worker for its life, so the workers and the two
    // time-outs decide how many slow or idle clients the port can carry.
    int workerThreads = 128;
    // The connections one client address may hold open at once, each holding
    // a worker; one past them is closed at once.
    int workersPerAddress = 32;
    // The longest a client may take to send a request's header, and its whole
    // body; and the longest a reply may stand still while the client reads it.
    int requestTimeoutMs = 2000;
    // The longest a keep-alive connection may wait idle for its next request.
    int keepAliveTimeoutMs = 2000;
    SessionCheck isLoggedIn;
    // The time by which one address's failure lines are paced.
    CAddressFailures::Clock failureClock = &std::chrono::steady_clock::now;
};

class CWebServer {
public:
    CWebServer(const CFormTable& forms, WebServerOptions options);
    ~CWebServer();
    CWebServer(const CWebServer&) = delete;
    CWebServer& operator=(const CWebServer&) = delete;

    // False when no port of the range could be opened.
    bool Start();
    // Closes the listener and joins civetweb's threads.
    void Stop();
    // The port actually bound, 0 when not listening.
    int BoundPort() const { return m_boundPort; }
    // How many client addresses hold connections now.
    std::size_t ConnectedAddresses() const { return m_addressWorkers.Addresses(); }

private:
    static int OnInitConnection(const mg_connection* connection, void** connectionData);
    static void OnConnectionClose(const mg_connection* connection);
    static int OnBeginRequest(mg_connection* connection);
    static int OnLogMessage(const mg_connection* connection, const char* message);
    // Sets how many bytes of body and reply the request held.
    int HandleRequest(mg_connection* connection, std::size_t& heldBytes);
    bool TryPort(int port);

    const CFormTable& m_forms;
    WebServerOptions m_options;
    CServerNames m_names;
    CByteBudget m_bodyBudget;
    CByteBudget m_replyBudget;
    CAddressWorkers m_addressWorkers;
    CBodyDeadlines m_bodyDeadlines;
    CAddressFailures m_failures;
    mg_context* m_context = nullptr;
    std::atomic<int> m_boundPort{0};
};

}  // namespace velmora::www
