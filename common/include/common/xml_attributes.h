#pragma once
// Attribute reading shared by the project loaders: a missing attribute reads
// as the empty text, and an integer as the C library reads a leading number
// (no digits give 0); values beyond int saturate.
#include <string_view>

namespace velmora {

class CXmlDocument;

int ReadIntAttribute(const CXmlDocument& doc, std::string_view name);
// Reads a count for a 16-bit field: saturates to 0..65535, or `missing` when the
// attribute is missing or empty.
int ReadCountAttribute(const CXmlDocument& doc, std::string_view name, int missing);

}  // namespace velmora
