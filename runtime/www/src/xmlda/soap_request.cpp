/*
 * Turns the text of a request into a pugixml tree and reads operations, attributes and children
 * out of it. Load does the steps in a fixed order: text checks, parse, search for a document type,
 * then renaming of elements. Each error leaves the document empty, so a later lookup finds nothing
 * rather than half a request. The lookups return empty nodes instead of failing, so they can be
 * chained without a test after each step.
 */
#include "xmlda/soap_request.h"

#include <algorithm>
#include <climits>

#include "common/text_convert.h"
#include "xmlda/soap_element_names.h"

namespace velmora::www {
namespace {

// By default pugixml skips a document type without leaving a node. The extra flag keeps it in the
// tree, where HasDoctype can find it.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_doctype;

// Upper bound of the elements a text can hold: every element begins with '<'.
// A text no longer than the limit cannot hold more, and is not counted.
bool HasTooManyElements(std::string_view text) {
    // End tags hold a '<' too, so the bound is reached early: 60000 times "<a></a>" counts as
    // 120000 and is refused, though it holds only 60000 elements.
    return text.size() > CSoapRequest::kMaxElements &&
           static_cast<std::size_t>(std::count(text.begin(), text.end(), '<')) > CSoapRequest::kMaxElements;
}

bool HasDoctype(const pugi::xml_document& document) {
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_doctype) return true;
    }
    return false;
}

}  // namespace

const char* SoapReadErrorText(SoapReadError error) {
    switch (error) {
    case SoapReadError::kInvalidUtf8: return "The request is not valid UTF-8 text.";
    case SoapReadError::kNotWellFormed: return "The request is not well-formed XML.";
    case SoapReadError::kDtd: return "The request must not hold a document type declaration.";
    case SoapReadError::kTooManyElements: return "The request holds too many elements.";
    case SoapReadError::kNone: break;
    }
    return "";
}

// A text that fails both checks is reported as invalid UTF-8, since that check comes first.
SoapReadError CheckSoapText(std::string_view text) {
    if (!IsValidUtf8(text)) return SoapReadError::kInvalidUtf8;
    if (HasTooManyElements(text)) return SoapReadError::kTooManyElements;
    return SoapReadError::kNone;
}

SoapReadError CSoapRequest::Load(std::string_view text, bool rewritePrefixes) {
    // The returns for an empty or refused text come before load_buffer, so without this reset a
    // reused object would still show its previous request.
    m_document.reset();
    // pugixml reports a text without an element as a parse error, so the empty text has to leave
    // before the parse.
    if (text.empty()) return SoapReadError::kNone;
    if (const SoapReadError error = CheckSoapText(text); error != SoapReadError::kNone) return error;
    const pugi::xml_parse_result result =
        m_document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    // After an error pugixml keeps the nodes it had read so far; the reset drops them.
    if (!result) {
        m_document.reset();
        return SoapReadError::kNotWellFormed;
    }
    if (HasDoctype(m_document)) {
        m_document.reset();
        return SoapReadError::kDtd;
    }
    // The scan of the text spares most requests the walk over the tree. Operation looks for
    // "soap:Envelope" literally, so a request sent with "SOAP-ENV:Envelope" is found only after
    // this step.
    if (rewritePrefixes && ElementNamesMayChange(text)) NormaliseElementNames(m_document);
    return SoapReadError::kNone;
}

// A missing envelope or body gives an empty node, whose first_child is empty as well, so the loop
// simply does not run.
pugi::xml_node CSoapRequest::Operation(std::string_view name) const {
    const pugi::xml_node body = m_document.child("soap:Envelope").child("soap:Body");
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && name == child.name()) return child;
    }
    return {};
}

pugi::xml_node CSoapRequest::TopLevel(std::string_view name) const {
    for (pugi::xml_node child = m_document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && name == child.name()) return child;
    }
    return {};
}

std::string TextAttribute(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }

bool BoolAttribute(pugi::xml_node node, const char* name) {
    return EqualsIgnoreCase(node.attribute(name).value(), "TRUE");
}

// Reads one sign at most and stops at the first byte that is no digit: " -12abc" gives -12, "+-5"
// and "-" give 0. Numbers out of range end at the nearest int.
int LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The clamp at every digit keeps value * 10 within long long however long the text is. It
        // sits one above INT_MAX because INT_MIN needs that magnitude: "-2147483648" reaches
        // 2147483648 and is negated exactly, while "99999999999" comes out as INT_MAX.
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) return static_cast<int>(std::max<long long>(-value, INT_MIN));
    return static_cast<int>(std::min<long long>(value, INT_MAX));
}

int IntAttribute(pugi::xml_node node, const char* name) { return LeadingInteger(node.attribute(name).value()); }

pugi::xml_node ChildAnyCase(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && EqualsIgnoreCase(child.name(), name)) return child;
    }
    return {};
}

pugi::xml_node NextSiblingNamed(pugi::xml_node node, std::string_view name) {
    for (node = node.next_sibling(); node; node = node.next_sibling()) {
        if (NameIs(node.name(), name)) return node;
    }
    return {};
}

// There is no test of the node type: text nodes have an empty name and so never match a name that
// is not empty.
pugi::xml_node FirstChildNamed(pugi::xml_node parent, std::string_view name) {
    const pugi::xml_node first = parent.first_child();
    if (!first || NameIs(first.name(), name)) return first;
    return NextSiblingNamed(first, name);
}

// With children A, B, C, Find("B") succeeds, Find("A") then fails because A lies behind the
// position, and Find("C") still succeeds.
pugi::xml_node CChildCursor::Find(std::string_view name) {
    pugi::xml_node child = m_last ? m_last.next_sibling() : m_parent.first_child();
    for (; child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && name == child.name()) {
            m_last = child;
            return child;
        }
    }
    return {};
}

// The result is a view into the caller's text: "a:b:c" gives "c", and "a:" gives an empty view.
std::string_view WithoutPrefix(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace velmora::www
