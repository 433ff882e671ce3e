/*
 * Writes the nested elements around a request and walks the same nesting in a reply, leaving the
 * method or response element current for the caller.
 */
#include "calls/soap_envelope.h"

#include "common/text_convert.h"

namespace velmora::client {

CRequestDocument::CRequestDocument(std::string_view method) {
    m_doc.AddElement("soap:Envelope");
    m_doc.AddChildElement("soap:Body");
    // Entering Body first makes the method its child, not its sibling.
    m_doc.IntoElement();
    m_doc.AddChildElement(method);
    m_doc.IntoElement();
}

std::string CRequestDocument::Text() const { return kRequestDeclaration + m_doc.GetText(); }

bool OpenResponse(CXmlDocument& doc, std::string_view reply, std::string_view response) {
    const std::size_t marker = reply.find("<?xml");
    if (marker == std::string_view::npos) return false;
    // Anything ahead of the declaration, such as a reply head, is cut off.
    const std::string_view text = reply.substr(marker);
    if (!IsValidUtf8(text) || !doc.SetText(text)) return false;
    return doc.FindElement("soap:Envelope") && doc.FindChildElement("soap:Body") && doc.IntoElement() &&
           doc.FindChildElement(response) && doc.IntoElement();
}

}  // namespace velmora::client
