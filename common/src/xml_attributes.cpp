/*
 * Reads numeric attributes of the document's current element and clamps them, so that the
 * narrowing to int cannot change the value.
 */
#include "common/xml_attributes.h"

#include <algorithm>
#include <limits>

#include "common/number_text.h"
#include "common/xml_document.h"

namespace velmora {
namespace {

long long ReadLong(const CXmlDocument& doc, std::string_view name) { return TextToInteger(doc.GetAttribute(name)); }

}  // namespace

int ReadIntAttribute(const CXmlDocument& doc, std::string_view name) {
    constexpr long long kMin = std::numeric_limits<int>::min();
    constexpr long long kMax = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(ReadLong(doc, name), kMin, kMax));
}

int ReadCountAttribute(const CXmlDocument& doc, std::string_view name, int missing) {
    // Only a missing or empty attribute yields the caller's default; other text goes through the
    // conversion and is clamped, so 70000 becomes 65535 and -5 becomes 0.
    if (doc.GetAttribute(name).empty()) return missing;
    return static_cast<int>(std::clamp(ReadLong(doc, name), 0LL, 65535LL));
}

}  // namespace velmora
