#pragma once
// A SOAP request read from its text: parsed with pugixml, never with a DTD,
// never expanding entities, bounded in size. Fields are read the runtime's way.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "common/ascii_case.h"

namespace velmora::www {

enum class SoapReadError { kNone, kInvalidUtf8, kNotWellFormed, kDtd, kTooManyElements };

// A text for a SOAP fault that tells the client what was wrong.
const char* SoapReadErrorText(SoapReadError error);

// The checks of a text before it is parsed: UTF-8, and the element count.
SoapReadError CheckSoapText(std::string_view text);

class CSoapRequest {
public:
    static constexpr std::size_t kMaxElements = 100000;

    // Parses the text; an empty text is an empty request. With the prefix rewrite
    // element names take the runtime's form (NormaliseElementNames); values and
    // attribute texts are never touched.
    SoapReadError Load(std::string_view text, bool rewritePrefixes);

    // soap:Envelope > soap:Body > the named element; an empty node when any is missing.
    pugi::xml_node Operation(std::string_view name) const;
    // The top-level element of that name (requests that are not enveloped).
    pugi::xml_node TopLevel(std::string_view name) const;
    // The document node, for methods that answer the request document itself.
    pugi::xml_node Document() const { return m_document; }

    // The address of the client that sent the request.
    void SetClientAddress(std::string address) { m_clientAddress = std::move(address); }
    const std::string& ClientAddress() const { return m_clientAddress; }

private:
    pugi::xml_document m_document;
    std::string m_clientAddress;
};

// Attribute readers: a missing attribute reads as the empty text.
std::string TextAttribute(pugi::xml_node node, const char* name);
// True exactly for "TRUE" in any letter case.
bool BoolAttribute(pugi::xml_node node, const char* name);
// The leading decimal number (blanks and a sign allowed), 0 when there is none.
int IntAttribute(pugi::xml_node node, const char* name);
int LeadingInteger(std::string_view text);

// The first child whose name equals the name in any letter case.
pugi::xml_node ChildAnyCase(pugi::xml_node parent, std::string_view name);

// Whether a name of the request is exactly the expected one; cheaper than
// strcmp for the short names that a request repeats for every item.
inline bool NameIs(const char* name, std::string_view expected) {
    for (const char c : expected) {
        if (*name++ != c) return false;
    }
    return *name == '\0';
}

// The children of one name, in order, as pugixml's children(name) gives them;
// a long item list is walked so without a strcmp per child.
pugi::xml_node FirstChildNamed(pugi::xml_node parent, std::string_view name);
pugi::xml_node NextSiblingNamed(pugi::xml_node node, std::string_view name);

// A forward search over the children of an element: each find starts after the
// last child found; a failed find keeps the position.
class CChildCursor {
public:
    explicit CChildCursor(pugi::xml_node parent) : m_parent(parent) {}
    pugi::xml_node Find(std::string_view name);

private:
    pugi::xml_node m_parent;
    pugi::xml_node m_last;
};

// A property name with any prefix up to and including the last ':' removed.
std::string_view WithoutPrefix(std::string_view name);

}  // namespace velmora::www
