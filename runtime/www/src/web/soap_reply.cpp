/*
 * Builds the header block and body of SOAP replies and puts them into the request, which holds
 * them until the server sends them. A normal reply hands its text over whole, while a fault is
 * appended in two pieces.
 */
#include "web/soap_reply.h"

#include <utility>

#include "common/text_convert.h"
#include "web/cookie_text.h"

namespace velmora::www {

std::string SoapHeaderBlock(std::string_view statusLine, std::size_t contentLength, const CWebRequest& request) {
    std::string block = "HTTP/1.1 " + std::string(statusLine) +
                        "\r\nCache-Control: no-cache, no-store, must-revalidate\r\nContent-Type:text/xml; "
                        "charset=utf-8\r\n";
    // The request's cookie comes back as it was sent, except the session token,
    // which only the login sets (with its HttpOnly and SameSite attributes).
    const std::string cookie = request.ReplyCookie()  ? *request.ReplyCookie()
                               : request.HasCookie() ? CookieTextWithout(request.CookieText(), kSessionCookie)
                                                     : std::string();
    if (!cookie.empty()) block += "Set-Cookie: " + cookie + "\r\n";
    block += "Content-Length: " + std::to_string(contentLength) + "\r\n\r\n";
    return block;
}

void SendSoapReply(CWebRequest& request, int status, std::string utf8Text) {
    // Checked before anything is written, so that the dispatcher can answer with a fault instead.
    if (utf8Text.size() > request.ReplyLimit()) throw CReplyTooLarge(request.ReplyLimit());
    if (IsValidUtf8(utf8Text)) {
        // Built in a statement of its own because the size must be read before the text is moved
        // away.
        const std::string head = SoapHeaderBlock("200 OK", utf8Text.size(), request);
        request.SetReply(head, std::move(utf8Text));
    }
    request.Finish(status);
}

// No limit is checked here, so the handler of an oversized reply can send its fault without
// raising the same error again.
void SendSoapFault(CWebRequest& request, std::string_view faultText) {
    request.Write(SoapHeaderBlock("500 Internal Server Error", faultText.size(), request));
    request.Write(faultText);
    request.Finish(500);
}

}  // namespace velmora::www
