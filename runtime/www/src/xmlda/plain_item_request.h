#pragma once
// Read requests of the plain form that XML-DA clients send, read straight from
// their text without building a document. A text of any other form is left to
// CSoapRequest, which takes the same options and items from every text read
// here.
#include <string_view>

#include "xmlda/xml_da_items.h"

namespace velmora::www {

// True, with the request filled from the operation element of that name, for a
// text of the plain form; false for any other text (the request is then of no
// use). The plain form: a text that CheckSoapText passes and whose element
// names need no rewriting (ElementNamesMayChange is false); an optional
// "<?xml ...?>" declaration at the very start; one root element; element and
// attribute names of ASCII letters, digits, '_', ':', '-' and '.' that start
// with a letter, '_' or ':'; attributes after white space, written name="value"
// or name='value'; end tags written "</name>"; white space only around the
// root; no comment, CDATA section, processing instruction, document type,
// reference ('&'), NUL byte or '<' in text or values, and no tab, line feed or
// carriage return in an attribute value.
bool ReadPlainItemRequest(std::string_view text, std::string_view operation, XmlDaItemRequest& request);

}  // namespace velmora::www
