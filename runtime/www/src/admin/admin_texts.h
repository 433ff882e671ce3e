#pragma once
// Pieces shared by the administration replies: the SOAP 1.2 envelope with its
// response element, and the client time texts.
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "xmlda/soap_writer.h"

namespace velmora::www {

// A reply in the administration envelope (xmlns:soap is SOAP 1.2).
class CAdminReply {
public:
    // The response element, without an xmlns attribute, inside soap:Body.
    explicit CAdminReply(const char* responseName, SoapNamespaceOrder order = SoapNamespaceOrder::kSoapFirst);
    pugi::xml_node Response() const { return m_response; }
    std::string Text() const { return m_writer.Text(); }

private:
    CSoapReplyWriter m_writer;
    pugi::xml_node m_response;
};

// The text of an empty response element, e.g. "SetCommandResponse".
std::string EmptyAdminReply(const char* responseName);

// Appends the elements of an XML text (as the runtime's document kit writes
// them) below the parent.
void AppendElementsOf(pugi::xml_node parent, const std::string& wrappedText);

// A client's time text as the runtime compares it: every "T" a blank, every "Z" removed.
std::string ClientTimeText(std::string_view text);

}  // namespace velmora::www
