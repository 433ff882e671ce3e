#pragma once
// Element names of a SOAP request in the runtime's own form: the envelope's
// elements as "soap:<name>", the XML-DA elements without a prefix.
#include <string_view>

#include <pugixml.hpp>

namespace velmora::www {

// Renames every element below the root. An element whose prefix (or the
// default namespace, for an element without one) is bound to a SOAP envelope
// namespace becomes "soap:" and its local name; one bound to the XML-DA
// namespace keeps its local name. Any other name has "SOAP-ENV" replaced by
// "soap" and "ns1:" removed, the form the configuration tool sends.
void NormaliseElementNames(pugi::xml_node root);

// False when the text shows that renaming would change no name: it holds
// neither "SOAP-ENV" nor "ns1:", and each "xmlns" in it starts a plain
// declaration (xmlns[:prefix]="uri", no reference in the uri) that binds the
// envelope namespace to "soap", the XML-DA namespace as the default, or any
// other namespace. True for anything else, which the walk then settles.
bool ElementNamesMayChange(std::string_view text);

}  // namespace velmora::www
