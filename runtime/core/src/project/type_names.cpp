/*
 * Looks up display names by type code. Both tables are indexed by code minus one and must keep the
 * same order: code 3 gives "VT_I2" and "xsd:short".
 */
#include "project/type_names.h"

#include <array>
#include <string_view>

namespace velmora {
namespace {

constexpr std::array<std::string_view, 8> kXsdNames = {"xsd:boolean", "xsd:unsignedShort", "xsd:short",
                                                       "xsd:unsignedInt", "xsd:int", "xsd:float",
                                                       "xsd:double", "xsd:string"};
constexpr std::array<std::string_view, 8> kVariantNames = {"VT_BOOL", "VT_UI2", "VT_I2", "VT_UI4",
                                                           "VT_I4", "VT_R4", "VT_R8", "VT_BSTR"};

// Guards the table index in both functions, so the upper bound has to match the length of the two
// arrays.
bool HasValueName(int type) { return type >= 1 && type <= 8; }

}  // namespace

void GetXsdTypeName(int type, std::string& text) {
    if (HasValueName(type)) text = kXsdNames[type - 1];
}

void GetVariantTypeNames(int type, std::string& variantName, std::string& xsdName) {
    if (!HasValueName(type)) {
        variantName = "Native";
        return;
    }
    variantName = kVariantNames[type - 1];
    xsdName = kXsdNames[type - 1];
}

}  // namespace velmora
