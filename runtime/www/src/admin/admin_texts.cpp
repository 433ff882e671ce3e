/*
 * An administration reply is a SOAP writer plus a node inside its document, which callers fill
 * before asking for the text.
 */
#include "admin/admin_texts.h"

namespace velmora::www {

CAdminReply::CAdminReply(const char* responseName, SoapNamespaceOrder order)
    : m_writer(kSoap12Namespace, order), m_response(m_writer.Body().append_child(responseName)) {}

std::string EmptyAdminReply(const char* responseName) { return CAdminReply(responseName).Text(); }

void AppendElementsOf(pugi::xml_node parent, const std::string& wrappedText) {
    pugi::xml_document fragment;
    if (!fragment.load_buffer(wrappedText.data(), wrappedText.size())) return;
    // Copied, because the fragment and its nodes are gone at return; the wrapping root itself is
    // dropped.
    for (pugi::xml_node child : fragment.document_element().children()) parent.append_copy(child);
}

std::string ClientTimeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // "T08:30:00Z" becomes " 08:30:00".
        if (c == 'Z') continue;
        out += c == 'T' ? ' ' : c;
    }
    return out;
}

}  // namespace velmora::www
