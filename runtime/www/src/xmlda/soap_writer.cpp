/*
 * Builds SOAP replies in two ways. CSoapReplyWriter collects a pugixml tree and turns it into text
 * on request, which the fault functions use; CSoapTextReply appends to one string from the start
 * and gives that string away at the end. Both put the XML declaration in front and open the
 * envelope and body in their constructors, so callers add only the content of the body.
 */
#include "xmlda/soap_writer.h"

#include <algorithm>

#include "web/reply_charge.h"

namespace velmora::www {

// Attributes are written in the order they are appended, so the two tests around xsi and xsd
// decide where xmlns:soap stands.
CSoapReplyWriter::CSoapReplyWriter(const char* envelopeNamespace, SoapNamespaceOrder order) {
    pugi::xml_node envelope = m_document.append_child("soap:Envelope");
    if (order == SoapNamespaceOrder::kSoapFirst) envelope.append_attribute("xmlns:soap") = envelopeNamespace;
    envelope.append_attribute("xmlns:xsi") = kXsiNamespace;
    envelope.append_attribute("xmlns:xsd") = kXsdNamespace;
    if (order == SoapNamespaceOrder::kSoapLast) envelope.append_attribute("xmlns:soap") = envelopeNamespace;
    m_body = envelope.append_child("soap:Body");
}

namespace {

// Enough for the envelope and a few dozen items without growing.
constexpr size_t kInitialReplyBytes = 8192;

}  // namespace

CSoapTextReply::CSoapTextReply(std::size_t maxBytes, std::size_t expectedBytes) : m_writer(m_text, maxBytes) {
    // The expected size is raised to 8192 and then cut to the limit: 0 reserves 8192, 50000 stays
    // 50000, but with maxBytes 4096 both reserve 4096.
    m_text.reserve(std::min(std::max(expectedBytes, kInitialReplyBytes), maxBytes));
    // The capacity is charged, as reserve may take more than was asked for.
    ChargeReplyGrowth(m_text.capacity());
    m_writer.Open("soap:Envelope");
    m_writer.Attribute("xmlns:soap", kSoap11Namespace);
    m_writer.Attribute("xmlns:xsi", kXsiNamespace);
    m_writer.Attribute("xmlns:xsd", kXsdNamespace);
    m_writer.Open("soap:Body");
}

std::string CSoapTextReply::Text() {
    // The end tags must be in the text before it is moved out, and the move ends the use of this
    // object.
    m_writer.CloseAll();
    return std::move(m_text);
}

namespace {

// Appends what pugixml writes to one text, without a stream between.
class CStringWriter final : public pugi::xml_writer {
public:
    explicit CStringWriter(std::string& text) : m_text(text) {}
    // pugixml may deliver a document in several pieces, so each is appended.
    void write(const void* data, size_t size) override { m_text.append(static_cast<const char*>(data), size); }

private:
    std::string& m_text;
};

}  // namespace

std::string CSoapReplyWriter::Text() const {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    CStringWriter writer(text);
    // The declaration is already in the text, so pugixml is told not to write its own.
    m_document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return text;
}

pugi::xml_node AddTextElement(pugi::xml_node parent, const char* name, std::string_view text) {
    pugi::xml_node element = parent.append_child(name);
    // The view need not end in a zero byte, which set() relies on, hence the copy. An empty text
    // adds no text node.
    if (!text.empty()) element.text().set(std::string(text).c_str());
    return element;
}

void AddAttribute(pugi::xml_node node, const char* name, std::string_view text) {
    node.append_attribute(name).set_value(std::string(text).c_str());
}

void AddAttributeIfNotEmpty(pugi::xml_node node, const char* name, std::string_view text) {
    if (!text.empty()) AddAttribute(node, name, text);
}

namespace {

// The "soap:" in the fault code resolves through the xmlns:soap that the default writer declares.
// Markup characters in the reason are escaped on saving.
std::string SoapFaultText(std::string_view code, std::string_view reason) {
    CSoapReplyWriter writer;
    pugi::xml_node fault = writer.Body().append_child("soap:Fault");
    AddTextElement(fault, "faultcode", code);
    AddTextElement(fault, "faultstring", reason);
    return writer.Text();
}

}  // namespace

std::string SoapClientFaultText(std::string_view reason) { return SoapFaultText("soap:Client", reason); }

std::string SoapServerFaultText(std::string_view reason) { return SoapFaultText("soap:Server", reason); }

}  // namespace velmora::www
