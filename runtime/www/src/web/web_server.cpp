/*
 * Opens a listening socket, hands it to an HTTP engine and answers the requests the engine passes
 * back. Start walks the port range until TryPort has both a socket and a running engine; Stop
 * takes the engine down again and also runs from the destructor. CheckHead may refuse a request on
 * its header alone; otherwise Serve builds a CWebRequest, lets Dispatch write the reply into it
 * and moves the bytes out. Requests run in parallel and share the form table, the options, the
 * reply budget and the failure log.
 */
#include "web/web_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/run_log.h"
#include "web/reply_charge.h"
#include "web/request_target.h"
#include "web/soap_dispatch.h"
#include "web/static_files.h"

namespace velmora::www {
namespace {

constexpr int kListenBacklog = 4096;

// substr cuts its length to what the text has, so a shorter text compares unequal: "/so" does not
// start with "/soap".
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A failure of one request, logged as often as the address's share allows.
void LogFailure(CAddressFailures& failures, const std::string& address, const std::string& text) {
    const std::optional<std::string> line = failures.Failed(address, text);
    if (line) LogRunEvent(kLogError, *line);
}

// A listening socket on the address and port; -1 when it cannot be opened.
int OpenListener(const std::string& bindAddress, int port) {
    // Large enough and aligned for either family, and zeroed so that fields left unset below, such
    // as the IPv6 scope, are 0.
    sockaddr_storage address{};
    socklen_t size = 0;
    const std::string host = bindAddress.empty() ? "0.0.0.0" : bindAddress;
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    // inet_pton takes address literals only, so a name such as "localhost" fails both tests and
    // gives -1 before a socket exists.
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        size = sizeof v4;
    } else if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        size = sizeof v6;
    } else {
        return -1;
    }
    const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    // Lets a restarted server bind while old connections still linger on the port. The result is
    // ignored, since the bind below decides.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, kListenBacklog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Asks the kernel for the port, so a socket bound to port 0 reports the one it was given; 0 on
// failure.
int LocalPort(int fd) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

// A file of the web root for GET and HEAD, with the server's own pages for
// what is not there.
void ServeFile(CWebRequest& request, const std::filesystem::path& root, std::string_view indexPage) {
    const bool head = request.Method() == "HEAD";
    if (!head && request.Method() != "GET") {
        return request.SendErrorPage(405, "Method Not Allowed", "Allow: GET, HEAD\r\n");
    }
    // With status 200 the descriptor belongs to this function, which closes it once the text is
    // read.
    StaticFile file = OpenStaticFile(root, request.Path(), indexPage);
    if (file.status == 403) return request.SendErrorPage(403, "Forbidden");
    if (file.status != 200) return request.SendErrorPage(404, "Not Found");
    std::string text;
    if (!head) {
        text.resize(file.size);
        std::size_t got = 0;
        // One read may return less than asked for. The loop ends early at the end of the file or
        // on an error.
        while (got < text.size()) {
            const ssize_t n = read(file.fd, text.data() + got, text.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // Keeps Content-Length equal to the bytes sent: a file opened at 1000 bytes that yields
        // only 600 is announced as 600.
        text.resize(got);
    }
    close(file.fd);
    std::string headBlock = "HTTP/1.1 200 OK\r\n";
    headBlock += std::string("Server: ") + kServerName + "\r\n";
    headBlock += "Content-Type: " + file.contentType + "\r\n";
    // HEAD read nothing, so it reports the size from the open; its text stays empty.
    headBlock += "Content-Length: " + std::to_string(head ? file.size : text.size()) + "\r\n\r\n";
    request.Write(headBlock);
    request.Write(text);
    request.Finish(200);
}

}  // namespace

// The later members read m_options, not the parameter, which has been moved from by then. This
// relies on m_options being declared before them.
CWebServer::CWebServer(const CFormTable& forms, WebServerOptions options)
    : m_forms(forms),
      m_options(std::move(options)),
      m_names(m_options.hostNames),
      m_bodyBudget(m_options.maxBodiesInFlight, m_options.maxBodiesPerAddress),
      m_replyBudget(m_options.maxRepliesInFlight, m_options.maxRepliesPerAddress),
      m_failures(m_options.failureClock) {}

CWebServer::~CWebServer() { Stop(); }

bool CWebServer::Start() {
    if (m_engine) return true;
    // Both ends count: port 80 with 5 retries tries 80 to 85. Any failure of TryPort, not just a
    // taken port, moves on to the next.
    for (int port = m_options.port; port <= m_options.port + m_options.portRetries; ++port) {
        if (!TryPort(port)) continue;
        if (port != m_options.port) {
            LogRunEvent(kLogError, "Web server: port " + std::to_string(m_options.port) + " is in use; web pages on " +
                                       std::to_string(m_boundPort));
        }
        return true;
    }
    LogRunEvent(kLogError, "Couldn't open a socket on ports " + std::to_string(m_options.port) + " - " +
                               std::to_string(m_options.port + m_options.portRetries));
    return false;
}

bool CWebServer::TryPort(int port) {
    const int listener = OpenListener(m_options.bindAddress, port);
    if (listener < 0) return false;
    HttpEngineOptions options;
    options.workers = std::max(m_options.workerThreads, 1);
    options.connectionsPerAddress = static_cast<std::size_t>(std::max(m_options.workersPerAddress, 1));
    options.connections = static_cast<std::size_t>(std::max(m_options.maxConnections, 1));
    options.requestTimeoutMs = m_options.requestTimeoutMs;
    options.keepAliveTimeoutMs = m_options.keepAliveTimeoutMs;
    options.maxBodyBytes = m_options.maxBodyBytes;
    // The handler base is private, so the conversion has to happen here; make_unique could not do
    // it from outside the class.
    IHttpHandler& handler = *this;
    auto engine = std::make_unique<CHttpEngine>(handler, m_bodyBudget, options);
    const int bound = LocalPort(listener);
    if (!engine->Start(listener)) return false;
    // Set only once the engine runs, so a failed attempt leaves the server in its stopped state
    // for the next port.
    m_boundPort = bound;
    m_engine = std::move(engine);
    return true;
}

void CWebServer::Stop() {
    if (!m_engine) return;
    // The engine goes first: its workers use this object's members, and once they are joined no
    // request can add a failure behind TakeUntold. A second Stop finds no engine and returns.
    m_engine->Stop();
    m_engine.reset();
    m_boundPort = 0;
    for (const std::string& line : m_failures.TakeUntold()) LogRunEvent(kLogError, line);
}

std::optional<CWebRequest> CWebServer::MakeRequest(const RequestHead& head, const HttpPeer& peer) const {
    std::optional<RequestTarget> target = SplitRequestTarget(head.target);
    if (!target) return std::nullopt;
    // The body stays empty here; CheckHead runs before there is one, and Serve sets it afterwards.
    std::optional<CWebRequest> request(std::in_place, head.method, std::move(target->path), std::move(target->query),
                                       head.headers, "");
    request->SetServerAddress((m_options.bindAddress.empty() ? std::string("127.0.0.1") : m_options.bindAddress) +
                              ":" + std::to_string(peer.localPort));
    request->SetRemoteAddress(peer.address);
    request->SetReplyLimit(m_options.maxReplyBytes);
    // These two only mark the request for the handlers; unlike a foreign Origin, neither refuses
    // it here.
    request->SetRefererForeign(IsForeignReferer(*request, m_names));
    request->SetHostForeign(IsForeignHost(*request, m_names));
    return request;
}

// Before the body is read: a page of another site gets nothing from here. The
// request is built whole only for the requests that carry an Origin.
std::optional<HttpReplyOut> CWebServer::CheckHead(const RequestHead& head, const HttpPeer& peer) {
    if (!SplitRequestTarget(head.target)) return ClosingReply(400, "Bad request target");
    // No value lets the request go on to its body.
    if (!head.Header("Origin")) return std::nullopt;
    const std::optional<CWebRequest> request = MakeRequest(head, peer);
    if (request && IsForeignOrigin(*request, m_names)) return ClosingReply(403, kCrossSiteRefusal);
    return std::nullopt;
}

HttpReplyOut CWebServer::Serve(const RequestHead& head, std::string body, const HttpPeer& peer) {
    std::optional<CWebRequest> request = MakeRequest(head, peer);
    if (!request) return ClosingReply(400, "Bad request target");
    request->SetBody(std::move(body));
    // On the heap because it outlives this call on success: it moves into the reply, so the bytes
    // stay charged while the engine holds them.
    auto replies = std::make_unique<CByteShare>(m_replyBudget, peer.address);
    // Whatever fails in one request ends that request only.
    try {
        Dispatch(*request, *replies);
    } catch (const CReplyBudgetFull& full) {
        // Caught ahead of the general handler, so a full budget gives 503 and writes no failure
        // line here.
        return ClosingReply(503, full.what());
    } catch (const std::exception& failure) {
        Failed(peer.address, std::string("Web server: a request failed: ") + failure.what());
        return ClosingReply(500, "The request could not be served");
    } catch (...) {
        Failed(peer.address, "Web server: a request failed");
        return ClosingReply(500, "The request could not be served");
    }
    HttpReplyOut out;
    out.bytes = request->TakeReply();
    out.after = request->TakeAfterReply();
    out.held = std::move(replies);
    out.what = request->Path();
    return out;
}

// Handlers run in parallel on the engine's workers; each method takes the
// locks of what it touches.
void CWebServer::Dispatch(CWebRequest& request, CByteShare& replies) {
    // Named so that it lives until Dispatch returns; an unnamed temporary would end with its own
    // statement, before any handler ran.
    const CReplyCharging charging(replies);
    const std::string& path = request.Path();
    if (StartsWith(path, "/soap")) return DispatchSoap(request, m_forms);
    if (StartsWith(path, "/goform")) return DispatchForm(request, m_forms);
    // The gate covers only what the two prefixes above did not take. True ends the request here,
    // without a file.
    if (CheckWebSession(request, m_options.defaultPage, m_options.isLoggedIn)) return;
    const std::string index = m_options.defaultPage.empty() ? std::string(kDefaultPage) : m_options.defaultPage;
    ServeFile(request, m_options.webRoot, index);
}

void CWebServer::Failed(const std::string& address, const std::string& text) {
    LogFailure(m_failures, address, text);
}

}  // namespace velmora::www
