#pragma once
// Names of the value type codes as the services show them.
#include <string>

#include "common/data_type_names.h"

namespace velmora {

// "xsd:boolean" ... "xsd:string" for 1-8; any other code leaves the text.
void GetXsdTypeName(int type, std::string& text);
// "VT_BOOL" ... "VT_BSTR" and the xsd name for 1-8; any other code sets
// "Native" and leaves the xsd text.
void GetVariantTypeNames(int type, std::string& variantName, std::string& xsdName);

}  // namespace velmora
