#pragma once
// Names of the value type codes as the services show them.
#include <string>

namespace velmora {

// "None", "Boolean", ... "Time" for 0-9; any other code leaves the text.
void GetDataTypeName(int type, std::string& text);
// "xsd:boolean" ... "xsd:string" for 1-8; any other code leaves the text.
void GetXsdTypeName(int type, std::string& text);
// "VT_BOOL" ... "VT_BSTR" and the xsd name for 1-8; any other code sets
// "Native" and leaves the xsd text.
void GetVariantTypeNames(int type, std::string& variantName, std::string& xsdName);

}  // namespace velmora
