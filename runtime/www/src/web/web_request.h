#pragma once
// One HTTP request as the web methods see it: method, path, query, headers in
// any letter case, the cookie text and the raw body; and the reply they write.
// The reply is collected here and sent by the server once the handler is done.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // The text a web method takes: the body of a POST, else the URL query.
    const std::string& RequestText() const;
    std::optional<std::string> Header(std::string_view name) const;

    // "address:port" of the server, for redirects of requests without Host.
    void SetServerAddress(std::string address) { m_serverAddress = std::move(address); }
    // The client's address as the connection reports it ("127.0.0.1", "::1").
    void SetRemoteAddress(std::string address) { m_remoteAddress = std::move(address); }
    const std::string& RemoteAddress() const { return m_remoteAddress; }

    // Cookie text: the request's Cookie header, or the cookie a method set.
    bool HasCookie() const { return m_cookie.has_value(); }
    const std::string& CookieText() const;
    void SetCookieText(std::string text) { m_cookie = std::move(text); }

    // Raw reply bytes, sent as they are.
    void Write(std::string_view bytes) { m_reply.append(bytes); }
    void Finish(int status) { m_status = status; }
    // The server's own replies, with the "Server:" line.
    void SendErrorPage(int status, std::string_view text);
    void Redirect(std::string_view page);
    void SendKitReply(int status, std::string_view contentType, std::string_view body,
                      std::string_view extraHeaders = {});

    const std::string& Reply() const { return m_reply; }
    int Status() const { return m_status; }

private:
    std::string m_method;
    std::string m_path;
    std::string m_query;
    std::vector<RequestHeader> m_headers;
    std::string m_body;
    std::string m_serverAddress;
    std::string m_remoteAddress;
    std::optional<std::string> m_cookie;
    std::string m_reply;
    int m_status = 0;
};

const char* StatusReason(int status);
std::string HtmlEscape(std::string_view text);

}  // namespace velmora::www
