#pragma once
// One HTTP request as the web methods see it: method, path, query, headers in
// any letter case, the cookie text and the raw body; and the reply they write.
// The reply is collected here and sent by the server once the handler is done.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/reply_limit.h"

namespace velmora::www {

inline constexpr const char* kServerName = "Tessaly-Webs";

struct RequestHeader {
    std::string name;
    std::string value;
};

class CWebRequest {
public:
    CWebRequest(std::string method, std::string path, std::string query, std::vector<RequestHeader> headers,
                std::string body);

    const std::string& Method() const { return m_method; }
    // The decoded path without the query, with "." and ".." segments resolved.
    const std::string& Path() const { return m_path; }
    const std::string& Query() const { return m_query; }
    const std::string& Body() const { return m_body; }
    // The body arrives once the header checks have passed.
    void SetBody(std::string body) { m_body = std::move(body); }
    // The text a web method takes: the body of a POST, else the URL query.
    const std::string& RequestText() const;
    std::optional<std::string> Header(std::string_view name) const;

    // "address:port" of the server, for redirects of requests without Host.
    void SetServerAddress(std::string address) { m_serverAddress = std::move(address); }
    const std::string& ServerAddress() const { return m_serverAddress; }
    // The client's address as the connection reports it ("127.0.0.1", "::1").
    void SetRemoteAddress(std::string address) { m_remoteAddress = std::move(address); }
    const std::string& RemoteAddress() const { return m_remoteAddress; }
    // Set by the server when the Referer of a request without Origin names
    // another site; the methods that change the gateway refuse such requests.
    void SetRefererForeign(bool foreign) { m_refererForeign = foreign; }
    bool RefererIsForeign() const { return m_refererForeign; }
    // Set by the server when the Host header names none of its names; the
    // administration, user and file methods refuse such requests.
    void SetHostForeign(bool foreign) { m_hostForeign = foreign; }
    bool HostIsForeign() const { return m_hostForeign; }
    // The most bytes of a SOAP reply's text.
    void SetReplyLimit(std::size_t bytes) { m_replyLimit = bytes; }
    std::size_t ReplyLimit() const { return m_replyLimit; }

    // Cookie text: the request's Cookie header.
    bool HasCookie() const { return m_cookie.has_value(); }
    const std::string& CookieText() const;
    // A cookie a method sets (the Set-Cookie value); it replaces the echo of the request's cookie.
    void SetReplyCookie(std::string value) { m_replyCookie = std::move(value); }
    const std::optional<std::string>& ReplyCookie() const { return m_replyCookie; }

    // Raw reply bytes, sent as they are; their room is charged as the reply's
    // (ChargeReplyHeld).
    void Write(std::string_view bytes);
    // The whole reply: the head, then the body, whose text is taken over
    // rather than copied; its room is charged as the reply's.
    void SetReply(std::string_view head, std::string body);
    void Finish(int status) { m_status = status; }
    // The server's own replies, with the "Server:" line.
    void SendErrorPage(int status, std::string_view text, std::string_view extraHeaders = {});
    void Redirect(std::string_view page);
    void SendKitReply(int status, std::string_view contentType, std::string_view body,
                      std::string_view extraHeaders = {});

    // Runs once the reply has gone to the connection in full (true) or could
    // not (false): a quit that must not cut its own reply short, changes a
    // client is told only once it has them.
    using AfterReplyAction = std::function<void(bool sent)>;
    void SetAfterReply(AfterReplyAction action) { m_afterReply = std::move(action); }
    AfterReplyAction TakeAfterReply() { return std::move(m_afterReply); }

    const std::string& Reply() const { return m_reply; }
    std::string TakeReply() { return std::move(m_reply); }
    int Status() const { return m_status; }
    // Forgets what a method wrote before it failed, so that another reply can
    // take its place.
    void ClearReply() {
        m_reply.clear();
        m_status = 0;
    }

private:
    std::string m_method;
    std::string m_path;
    std::string m_query;
    std::vector<RequestHeader> m_headers;
    std::string m_body;
    std::string m_serverAddress;
    std::string m_remoteAddress;
    bool m_refererForeign = false;
    bool m_hostForeign = false;
    std::size_t m_replyLimit = kDefaultMaxReplyBytes;
    std::optional<std::string> m_cookie;
    std::optional<std::string> m_replyCookie;
    std::string m_reply;
    int m_status = 0;
    AfterReplyAction m_afterReply;
};

const char* StatusReason(int status);
std::string HtmlEscape(std::string_view text);

}  // namespace velmora::www
