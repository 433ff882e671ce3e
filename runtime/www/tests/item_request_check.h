#pragma once
// The plain Read reader beside the document reader, for the tests and the fuzz
// targets: whatever the plain reader takes must load as a document that gives
// the same options and items.
#include <string_view>

#include "xmlda/plain_item_request.h"
#include "xmlda/soap_request.h"

namespace velmora::www::test {

inline bool SameItemRequest(const XmlDaItemRequest& a, const XmlDaItemRequest& b) {
    if (!(a.options == b.options) || a.items.size() != b.items.size()) return false;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        if (a.items[i].itemName != b.items[i].itemName ||
            a.items[i].clientItemHandle != b.items[i].clientItemHandle) {
            return false;
        }
    }
    return true;
}

// What became of a text: whether the plain reader took it, and if so whether
// the document reader agrees.
enum class PlainReadOutcome { kLeftToDocument, kSame, kDocumentRefuses, kDifferent };

inline PlainReadOutcome ComparePlainRead(std::string_view text) {
    XmlDaItemRequest plain;
    if (!ReadPlainItemRequest(text, "Read", plain)) return PlainReadOutcome::kLeftToDocument;
    CSoapRequest document;
    if (document.Load(text, true) != SoapReadError::kNone) return PlainReadOutcome::kDocumentRefuses;
    return SameItemRequest(plain, ReadItemRequest(document.Operation("Read"))) ? PlainReadOutcome::kSame
                                                                               : PlainReadOutcome::kDifferent;
}

}  // namespace velmora::www::test
