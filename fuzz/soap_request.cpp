// A SOAP request body as a web client posts it, read both ways the web methods
// read it: with element prefixes rewritten (XML-DA) and as sent (administration
// and users), then searched and its attributes read; and by the plain Read
// reader, which must agree with the document wherever it takes the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "item_request_check.h"
#include "support/fuzz_check.h"
#include "xmlda/soap_request.h"

using namespace velmora::www;

namespace {

void ReadFields(const CSoapRequest& request) {
    for (const char* name : {"Read", "Write", "Browse", "GetConfig"}) {
        pugi::xml_node operation = request.Operation(name);
        if (!operation) operation = request.TopLevel(name);
        CChildCursor cursor(operation);
        for (const char* child : {"Options", "ItemList", "Items"}) {
            const pugi::xml_node found = cursor.Find(child);
            (void)ChildAnyCase(operation, child);
            (void)TextAttribute(found, "ItemName");
            (void)BoolAttribute(found, "ReturnItemTime");
            (void)IntAttribute(found, "MaxElementsReturned");
            (void)WithoutPrefix(found.name());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool rewritePrefixes : {true, false}) {
        CSoapRequest request;
        const SoapReadError error = request.Load(text, rewritePrefixes);
        FUZZ_CHECK(*SoapReadErrorText(error) != '\0' || error == SoapReadError::kNone);
        if (error == SoapReadError::kNone) ReadFields(request);
    }
    const test::PlainReadOutcome plain = test::ComparePlainRead(text);
    FUZZ_CHECK(plain == test::PlainReadOutcome::kSame || plain == test::PlainReadOutcome::kLeftToDocument);
    (void)LeadingInteger(text);
    return 0;
}
