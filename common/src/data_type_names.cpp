/*
 * Maps type codes to names, names to codes and codes to register counts; a name's position in the
 * table is its code.
 */
#include "common/data_type_names.h"

#include <array>

#include "common/ascii_case.h"
#include "common/tag_value_record.h"

namespace velmora {
namespace {

constexpr int kStringRegisters = 128;

constexpr std::array<std::string_view, 10> kDataTypeNames = {
    "None", "Boolean", "Word", "Short", "DWord", "Long", "Float", "Double", "String", "Time"};

}  // namespace

void GetDataTypeName(int type, std::string& text) {
    // A code outside the table leaves the caller's text as it was.
    if (type >= 0 && type < static_cast<int>(kDataTypeNames.size())) text = kDataTypeNames[type];
}

std::optional<int> DataTypeFromName(std::string_view name) {
    for (std::size_t code = 0; code < kDataTypeNames.size(); ++code) {
        // Case is ignored, so "dword" gives 4.
        if (EqualsIgnoreCase(name, kDataTypeNames[code])) return static_cast<int>(code);
    }
    return std::nullopt;
}

int RegisterCountOf(int type) {
    switch (type) {
    case kTypeDWord:
    case kTypeLong:
    case kTypeFloat:
        return 2;
    case kTypeDouble:
        return 4;
    case kTypeString:
        return kStringRegisters;
    default:
        // Every code not listed above, unknown ones included, counts as one register.
        return 1;
    }
}

}  // namespace velmora
