#pragma once
// The reply document of a SOAP method: declaration, envelope and body, written
// as UTF-8 text.
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "xmlda/xml_text_writer.h"

namespace velmora::www {

inline constexpr const char* kSoap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSoap12Namespace = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXmlDaNamespace = "http://opcfoundation.org/webservices/XMLDA/1.0/";

// Where the envelope declares xmlns:soap: before xmlns:xsi and xmlns:xsd, or after them.
enum class SoapNamespaceOrder { kSoapFirst, kSoapLast };

class CSoapReplyWriter {
public:
    explicit CSoapReplyWriter(const char* envelopeNamespace = kSoap11Namespace,
                              SoapNamespaceOrder order = SoapNamespaceOrder::kSoapFirst);
    pugi::xml_node Body() const { return m_body; }
    // "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" and the envelope.
    std::string Text() const;

private:
    pugi::xml_document m_document;
    pugi::xml_node m_body;
};

// The same reply written straight into its text, for replies that are built
// often and large (SOAP 1.1, xmlns:soap first).
class CSoapTextReply {
public:
    // Room for the whole reply is taken at once when its size is known roughly.
    // The reply holds at most maxBytes bytes: past them its writer throws
    // CReplyTooLarge.
    explicit CSoapTextReply(std::size_t maxBytes, std::size_t expectedBytes = 0);
    // Inside soap:Body.
    CXmlTextWriter& Body() { return m_writer; }
    // Closes every open element and hands the text over.
    std::string Text();

private:
    std::string m_text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    CXmlTextWriter m_writer;
};

// Appends a child element with a text content.
pugi::xml_node AddTextElement(pugi::xml_node parent, const char* name, std::string_view text);
void AddAttribute(pugi::xml_node node, const char* name, std::string_view text);
void AddAttributeIfNotEmpty(pugi::xml_node node, const char* name, std::string_view text);

// A SOAP 1.1 fault for a request the server could not read or will not answer.
std::string SoapClientFaultText(std::string_view reason);
// A SOAP 1.1 fault for a request the server failed to serve.
std::string SoapServerFaultText(std::string_view reason);

}  // namespace velmora::www
