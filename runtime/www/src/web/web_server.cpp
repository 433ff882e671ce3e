#include "web/web_server.h"

#include <civetweb.h>
#include <malloc.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "common/ascii_case.h"
#include "common/run_log.h"
#include "web/address_failures.h"
#include "web/connection_info.h"
#include "web/connection_socket.h"
#include "web/reply_charge.h"
#include "web/soap_dispatch.h"

namespace velmora::www {
namespace {

constexpr std::size_t kBodyReadChunk = 8192;
constexpr std::size_t kReplyPiece = 64 * 1024;
constexpr int kEmptyWritesToGiveUp = 2;
// After a request that held this much, answered or failed, the allocator hands
// its free pages back to the system: the workers' arenas would otherwise keep
// the peak of every large reply resident.
constexpr std::size_t kTrimAfterBytes = 1u << 20;

// Set on the thread that tries the ports: civetweb's errors about a port it
// cannot open are left out, Start says in one line what came of the range.
thread_local bool t_tryingPorts = false;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::vector<RequestHeader> CopyHeaders(const mg_request_info& info) {
    std::vector<RequestHeader> headers;
    for (int i = 0; i < info.num_headers; ++i) {
        headers.push_back({info.http_headers[i].name ? info.http_headers[i].name : "",
                           info.http_headers[i].value ? info.http_headers[i].value : ""});
    }
    return headers;
}

// The bytes written before the connection failed or the reader stopped.
// civetweb ends a write that finds the socket unwritable for the request
// time-out; a slowly read reply with a full send buffer may stay unwritable
// for longer while bytes still leave it, and a new write sends whatever room
// there is at once. A reply is given up only when a second write in a row
// takes nothing either.
std::size_t WriteAll(mg_connection* connection, std::string_view bytes) {
    std::size_t sent = 0;
    int emptyWrites = 0;
    while (sent < bytes.size() && emptyWrites < kEmptyWritesToGiveUp) {
        const std::size_t piece = std::min(kReplyPiece, bytes.size() - sent);
        const int written = mg_write(connection, bytes.data() + sent, piece);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            emptyWrites = 0;
        } else {
            ++emptyWrites;
        }
    }
    return sent;
}

// A failure of one request, logged as often as the address's share allows.
void LogFailure(CAddressFailures& failures, const std::string& address, const std::string& text) {
    const std::optional<std::string> line = failures.Failed(address, text);
    if (line) LogRunEvent(kLogError, *line);
}

void SendReply(mg_connection* connection, const CWebRequest& request, CAddressFailures& failures) {
    const std::string& reply = request.Reply();
    const std::size_t sent = WriteAll(connection, reply);
    if (sent < reply.size()) {
        LogFailure(failures, request.RemoteAddress(),
                   "Web server: the reply to " + request.Path() + " was cut after " + std::to_string(sent) + " of " +
                       std::to_string(reply.size()) + " bytes");
    }
}

// A reply the server sends before any handler ran; the connection closes after it.
int SendEarlyReply(mg_connection* connection, int status, std::string_view text) {
    CWebRequest reply("", "", "", {}, "");
    reply.SendKitReply(status, "text/plain", text, "Connection: close\r\n");
    WriteAll(connection, reply.Reply());
    return status;
}

enum class BodyResult { kOk, kTooLarge, kIncomplete, kNoRoom, kTooSlow };

bool IsChunked(const mg_connection* connection) {
    const char* encoding = mg_get_header(connection, "Transfer-Encoding");
    return encoding && ContainsIgnoreCase(encoding, "chunked");
}

// Two Content-Length lines, or one beside Transfer-Encoding: peers along the
// way may read the body's end differently.
bool HasAmbiguousLength(const mg_request_info& info) {
    int lengths = 0;
    bool encoded = false;
    for (int i = 0; i < info.num_headers; ++i) {
        const char* name = info.http_headers[i].name;
        if (!name) continue;
        if (EqualsIgnoreCase(name, "Content-Length")) ++lengths;
        if (EqualsIgnoreCase(name, "Transfer-Encoding")) encoded = true;
    }
    return lengths > 1 || (lengths == 1 && encoded);
}

// Reads the whole body, at most the cap, charging its bytes to the request's
// share of the bodies in flight as they arrive, and by the deadline: a read
// still waiting then is ended by the deadline watch. "Expect: 100-continue" is
// answered only when the announced body is not too large.
// The whole body's time: the request time-out, and a second more for each MiB
// announced, so that a large upload over a slow link still arrives while a
// client that trickles a few bytes is cut off.
std::chrono::milliseconds BodyTime(int requestTimeoutMs, long long announced) {
    constexpr long long kBytesPerSecond = 1 << 20;
    const long long extraSeconds = announced > 0 ? announced / kBytesPerSecond : 0;
    return std::chrono::milliseconds(requestTimeoutMs) + std::chrono::seconds(extraSeconds);
}

BodyResult ReadBody(mg_connection* connection, const mg_request_info& info, std::size_t cap, CByteShare& share,
                    CBodyDeadlines& deadlines, CBodyDeadlines::TimePoint deadline, std::string& body) {
    const bool chunked = IsChunked(connection);
    if (info.content_length < 0 && !chunked) return BodyResult::kOk;
    if (info.content_length > 0 && static_cast<unsigned long long>(info.content_length) > cap) {
        return BodyResult::kTooLarge;
    }
    const char* expect = mg_get_header(connection, "Expect");
    if (expect && EqualsIgnoreCase(expect, "100-continue")) WriteAll(connection, "HTTP/1.1 100 Continue\r\n\r\n");

    const CBodyDeadlines::CWatch watch(deadlines, deadline,
                                       {info.remote_addr, info.remote_port, info.server_port});
    const std::size_t wanted = chunked ? cap + 1 : static_cast<std::size_t>(info.content_length);
    char chunk[kBodyReadChunk];
    while (body.size() < wanted) {
        const int got = mg_read(connection, chunk, std::min(sizeof chunk, wanted - body.size()));
        if (got <= 0) break;
        if (!share.Grow(static_cast<std::size_t>(got))) return BodyResult::kNoRoom;
        body.append(chunk, static_cast<std::size_t>(got));
    }
    if (watch.Ended()) return BodyResult::kTooSlow;
    if (body.size() > cap) return BodyResult::kTooLarge;
    if (!chunked && body.size() < wanted) return BodyResult::kIncomplete;
    return BodyResult::kOk;
}

}  // namespace

CWebServer::CWebServer(const CFormTable& forms, WebServerOptions options)
    : m_forms(forms),
      m_options(std::move(options)),
      m_names(m_options.hostNames),
      m_bodyBudget(m_options.maxBodiesInFlight, m_options.maxBodiesPerAddress),
      m_replyBudget(m_options.maxRepliesInFlight, m_options.maxRepliesPerAddress),
      m_addressWorkers(static_cast<std::size_t>(std::max(m_options.workersPerAddress, 1))),
      m_failures(m_options.failureClock) {
    mg_init_library(0);
}

CWebServer::~CWebServer() {
    Stop();
    mg_exit_library();
}

bool CWebServer::Start() {
    if (m_context) return true;
    for (int port = m_options.port; port <= m_options.port + m_options.portRetries; ++port) {
        t_tryingPorts = true;
        const bool opened = TryPort(port);
        t_tryingPorts = false;
        if (!opened) continue;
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
    const std::string listen =
        (m_options.bindAddress.empty() ? std::string() : m_options.bindAddress + ":") + std::to_string(port);
    const std::string root = m_options.webRoot.string();
    const std::string index = m_options.defaultPage.empty() ? std::string(kDefaultPage) : m_options.defaultPage;
    const std::string threads = std::to_string(m_options.workerThreads);
    const std::string requestTimeout = std::to_string(m_options.requestTimeoutMs);
    const std::string keepAliveTimeout = std::to_string(m_options.keepAliveTimeoutMs);
    const std::string serverHeader = std::string("Server: ") + kServerName;
    const char* settings[] = {
        "listening_ports", listen.c_str(),
        "document_root", root.c_str(),
        "index_files", index.c_str(),
        "num_threads", threads.c_str(),
        "enable_auth_domain_check", "no",
        "enable_directory_listing", "no",
        "enable_keep_alive", "yes",
        "tcp_nodelay", "1",
        "request_timeout_ms", requestTimeout.c_str(),
        "keep_alive_timeout_ms", keepAliveTimeout.c_str(),
        "additional_header", serverHeader.c_str(),
        "access_control_allow_origin", "",
        "cgi_pattern", "**.never-run-as-cgi$",
        "ssi_pattern", "**.never-run-as-ssi$",
        nullptr,
    };
    mg_callbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    callbacks.init_connection = &CWebServer::OnInitConnection;
    callbacks.connection_close = &CWebServer::OnConnectionClose;
    callbacks.begin_request = &CWebServer::OnBeginRequest;
    callbacks.log_message = &CWebServer::OnLogMessage;
    m_context = mg_start(&callbacks, this, settings);
    if (!m_context) return false;
    mg_server_port ports[4];
    const int count = mg_get_server_ports(m_context, 4, ports);
    m_boundPort = count > 0 ? ports[0].port : port;
    return true;
}

void CWebServer::Stop() {
    if (!m_context) return;
    mg_stop(m_context);
    m_context = nullptr;
    m_boundPort = 0;
}

// Runs on the worker that takes a new connection, before any byte is read. A
// connection past its address's share is shut at once: the worker then finds
// it closed instead of waiting for its request. A counted connection keeps the
// address record as its user data.
int CWebServer::OnInitConnection(const mg_connection* connection, void** connectionData) {
    auto* self = static_cast<CWebServer*>(mg_get_user_data(mg_get_context(connection)));
    void* const counted = &self->m_addressWorkers;
    mg_set_user_connection_data(connection, counted);
    const mg_request_info* info = FindConnectionInfo(connection, counted);
    if (!info) return 0;
    if (self->m_addressWorkers.Open(info->remote_addr)) {
        *connectionData = counted;
        return 0;
    }
    const int fd = FindConnectionSocket(info->remote_addr, info->remote_port,
                                        info->server_port > 0 ? info->server_port : self->m_boundPort.load());
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
    return 0;
}

void CWebServer::OnConnectionClose(const mg_connection* connection) {
    auto* self = static_cast<CWebServer*>(mg_get_user_data(mg_get_context(connection)));
    const mg_request_info* info = FindConnectionInfo(connection, &self->m_addressWorkers);
    if (info) self->m_addressWorkers.Close(info->remote_addr);
}

int CWebServer::OnBeginRequest(mg_connection* connection) {
    auto* self = static_cast<CWebServer*>(mg_get_user_data(mg_get_context(connection)));
    std::size_t heldBytes = 0;
    int status = 0;
    const mg_request_info* info = mg_get_request_info(connection);
    const std::string address = info ? info->remote_addr : "";
    // Whatever fails in one request ends that request only.
    try {
        status = self->HandleRequest(connection, heldBytes);
    } catch (const std::exception& failure) {
        LogFailure(self->m_failures, address, std::string("Web server: a request failed: ") + failure.what());
        status = SendEarlyReply(connection, 500, "The request could not be served");
    } catch (...) {
        LogFailure(self->m_failures, address, "Web server: a request failed");
        status = SendEarlyReply(connection, 500, "The request could not be served");
    }
    if (heldBytes >= kTrimAfterBytes) malloc_trim(0);
    return status;
}

int CWebServer::OnLogMessage(const mg_connection*, const char* message) {
    if (t_tryingPorts) return 1;
    LogRunEvent(kLogError, std::string("Web server: ") + (message ? message : ""));
    return 1;
}

int CWebServer::HandleRequest(mg_connection* connection, std::size_t& heldBytes) {
    const mg_request_info* info = mg_get_request_info(connection);
    if (!info || !info->local_uri) return 0;
    const std::string path = info->local_uri;
    const bool soap = StartsWith(path, "/soap");
    const bool form = StartsWith(path, "/goform");

    if (HasAmbiguousLength(*info)) return SendEarlyReply(connection, 400, "Ambiguous request body length");

    const std::string query = info->query_string ? info->query_string : "";
    CWebRequest request(info->request_method ? info->request_method : "", path, query, CopyHeaders(*info), {});
    request.SetServerAddress((m_options.bindAddress.empty() ? std::string("127.0.0.1") : m_options.bindAddress) +
                             ":" + std::to_string(info->server_port));
    request.SetRemoteAddress(info->remote_addr);
    request.SetReplyLimit(m_options.maxReplyBytes);
    // Before the body is read: a page of another site gets nothing from here.
    if (IsForeignOrigin(request, m_names)) return SendEarlyReply(connection, 403, kCrossSiteRefusal);
    request.SetRefererForeign(IsForeignReferer(request, m_names));
    request.SetHostForeign(IsForeignHost(request, m_names));

    CByteShare share(m_bodyBudget, request.RemoteAddress());
    std::string body;
    const auto deadline = std::chrono::steady_clock::now() + BodyTime(m_options.requestTimeoutMs, info->content_length);
    const BodyResult bodyResult =
        ReadBody(connection, *info, m_options.maxBodyBytes, share, m_bodyDeadlines, deadline, body);
    heldBytes = body.size();
    switch (bodyResult) {
    case BodyResult::kTooLarge: return SendEarlyReply(connection, 413, "Request body too large");
    case BodyResult::kIncomplete: return SendEarlyReply(connection, 400, "Incomplete request body");
    case BodyResult::kNoRoom: return SendEarlyReply(connection, 503, "Too many request bodies in flight");
    case BodyResult::kTooSlow: return SendEarlyReply(connection, 408, "Request body too slow");
    case BodyResult::kOk: break;
    }
    request.SetBody(std::move(body));
    // Handlers run in parallel on civetweb's workers; each method takes the
    // locks of what it touches.
    CByteShare replies(m_replyBudget, request.RemoteAddress());
    try {
        const CReplyCharging charging(replies);
        if (soap) {
            DispatchSoap(request, m_forms);
        } else if (form) {
            DispatchForm(request, m_forms);
        } else {
            if (!CheckWebSession(request, m_options.defaultPage, m_options.isLoggedIn)) return 0;
        }
    } catch (const CReplyBudgetFull& full) {
        heldBytes += replies.Bytes();
        return SendEarlyReply(connection, 503, full.what());
    }
    heldBytes += replies.Bytes();
    SendReply(connection, request, m_failures);
    if (request.AfterReply()) request.AfterReply()();
    return request.Status() > 0 ? request.Status() : 200;
}

}  // namespace velmora::www
