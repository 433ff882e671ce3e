#pragma once
// Finding the web method of a "/soap" or "/goform" request.
#include <optional>
#include <string>
#include <string_view>

#include "web/form_table.h"
#include "web/web_request.h"

namespace velmora::www {

// The longest SOAPAction or path text looked at; the rest is cut.
inline constexpr std::size_t kMaxNameSourceChars = 254;

// The name after the last '/' (from the second character on) of a SOAPAction,
// cut at its last double quote. None when there is no such '/'.
std::optional<std::string> MethodNameFromSoapAction(std::string_view soapAction);
// The path segment after the first '/' (from the second character on). None
// when there is no such '/'.
std::optional<std::string> MethodNameFromPath(std::string_view path);

// The "/soap" handler: by SOAPAction when the request has one, else by path.
void DispatchSoap(CWebRequest& request, const CFormTable& forms);
// The "/goform" handler: by path.
void DispatchForm(CWebRequest& request, const CFormTable& forms);

}  // namespace velmora::www
