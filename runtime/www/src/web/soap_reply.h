#pragma once
// The reply writer of every SOAP method: an exact header block, no Server line.
#include <string>
#include <string_view>

#include "web/web_request.h"

namespace velmora::www {

// "HTTP/1.1 200 OK", the no-cache line, "Content-Type:text/xml; charset=utf-8",
// "Set-Cookie: <cookie>" with the cookie a method set or else the request's cookie
// text without the session token (no line when nothing is left), and the byte length.
std::string SoapHeaderBlock(std::string_view statusLine, std::size_t contentLength, const CWebRequest& request);

// Writes the reply with the status line "200 OK" whatever the status, and
// finishes the request with the status; the text becomes the reply's body
// without a copy. A text past the request's reply limit throws
// CReplyTooLarge, which the dispatcher answers with a SOAP fault.
void SendSoapReply(CWebRequest& request, int status, std::string utf8Text);
// A SOAP fault for a request that could not be read, sent with status 500.
void SendSoapFault(CWebRequest& request, std::string_view faultText);

}  // namespace velmora::www
