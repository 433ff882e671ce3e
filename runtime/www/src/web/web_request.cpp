/*
 * Holds a parsed request and collects the reply to it as one text. Error pages and redirects both
 * go through SendKitReply, which uses Write to append; SetReply replaces the whole text instead.
 * Write and SetReply each report the room the reply now occupies, and Finish records the status
 * without sending anything.
 */
#include "web/web_request.h"

#include <algorithm>

#include "common/ascii_case.h"
#include "web/reply_charge.h"

namespace velmora::www {
namespace {

// A Host header fit to name this server in a Location line.
bool IsPlainHost(std::string_view host) {
    // Only characters of names, ports and bracketed addresses pass, so a Host with a line break or
    // a '/' cannot alter the Location line.
    return !host.empty() && host.size() < 256 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':' || c == '[' || c == ']';
    });
}

}  // namespace

// The cookie is looked up in the headers already moved into the object. This works because
// m_headers is declared before m_cookie, and members are initialised in declaration order.
CWebRequest::CWebRequest(std::string method, std::string path, std::string query, std::vector<RequestHeader> headers,
                         std::string body)
    : m_method(std::move(method)),
      m_path(std::move(path)),
      m_query(std::move(query)),
      m_headers(std::move(headers)),
      m_body(std::move(body)),
      m_cookie(Header("Cookie")) {}

void CWebRequest::Write(std::string_view bytes) {
    m_reply.append(bytes);
    // The capacity is charged rather than the length, because a growing string can reserve more
    // than it holds.
    ChargeReplyHeld(m_reply.capacity());
}

void CWebRequest::SetReply(std::string_view head, std::string body) {
    // With enough spare room the body is shifted in place: a 200-byte head fits a 1000-byte body
    // of capacity 1300, but not one of capacity 1100.
    if (body.capacity() - body.size() >= head.size()) {
        body.insert(0, head);
    } else {
        // Into a text of the exact size: growing the body's own would double its room.
        std::string joined;
        joined.reserve(head.size() + body.size());
        body = std::move(joined.append(head).append(body));
    }
    m_reply = std::move(body);
    ChargeReplyHeld(m_reply.capacity());
}

const std::string& CWebRequest::RequestText() const { return m_method == "POST" ? m_body : m_query; }

std::optional<std::string> CWebRequest::Header(std::string_view name) const {
    // The first header of that name wins; later duplicates are not seen.
    for (const RequestHeader& header : m_headers) {
        if (EqualsIgnoreCase(header.name, name)) return header.value;
    }
    return std::nullopt;
}

const std::string& CWebRequest::CookieText() const {
    // Gives the returned reference something lasting to refer to when the request has no cookie.
    static const std::string kNone;
    return m_cookie ? *m_cookie : kNone;
}

void CWebRequest::SendKitReply(int status, std::string_view contentType, std::string_view body,
                               std::string_view extraHeaders) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + StatusReason(status) + "\r\n";
    head += std::string("Server: ") + kServerName + "\r\n";
    // Extra headers must bring their own "\r\n", since none is added after them.
    head += extraHeaders;
    head += "Cache-Control: no-cache\r\n";
    head += "Content-Type: " + std::string(contentType) + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    Write(head);
    Write(body);
    Finish(status);
}

void CWebRequest::SendErrorPage(int status, std::string_view text, std::string_view extraHeaders) {
    // The text can carry a name taken from the request, as in the dispatcher's page for an
    // undefined form, so it is escaped before it becomes markup.
    const std::string escaped = HtmlEscape(text);
    SendKitReply(status, "text/html",
                 "<html><head><title>" + escaped + "</title></head><body><p>" + escaped + "</p></body></html>\r\n",
                 extraHeaders);
}

void CWebRequest::Redirect(std::string_view page) {
    const std::optional<std::string> host = Header("Host");
    const std::string authority = host && IsPlainHost(*host) ? *host : m_serverAddress;
    // "login.html" gets a '/' in front, "/login.html" keeps its own, and an empty page leads to
    // the root.
    const std::string slash = !page.empty() && page.front() == '/' ? "" : "/";
    const std::string location = "http://" + authority + slash + std::string(page);
    SendKitReply(302, "text/html", "<html><body>This document has moved to a new <a href=\"" + HtmlEscape(location) +
                                       "\">location</a>.</body></html>\r\n",
                 "Location: " + location + "\r\n");
}

const char* StatusReason(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Unknown";
    }
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A single pass over the input keeps the '&' of an entity just written from being escaped
    // again: "<" gives "&lt;", not "&amp;lt;".
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace velmora::www
