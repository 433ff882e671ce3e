#pragma once
// The envelope around every request the tool writes, and the way into a reply:
// soap:Envelope > soap:Body > the response element, found by forward search.
#include <string>
#include <string_view>

#include "common/xml_document.h"

namespace velmora::client {

inline constexpr const char* kRequestDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// A request document: soap:Envelope without attributes, soap:Body, and the
// method element as the current element, ready for its attributes and children.
class CRequestDocument {
public:
    explicit CRequestDocument(std::string_view method);
    CXmlDocument& Doc() { return m_doc; }
    // The declaration line and the document.
    std::string Text() const;

private:
    CXmlDocument m_doc;
};

// Loads the reply from its first "<?xml" and moves to soap:Envelope >
// soap:Body > `response` as the current element; false (and nothing to read)
// when the text has no marker, is not valid UTF-8 or well-formed XML, or lacks
// one of the three elements.
bool OpenResponse(CXmlDocument& doc, std::string_view reply, std::string_view response);

}  // namespace velmora::client
