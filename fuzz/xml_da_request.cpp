// An XML-DA request body, run through every operation of the service over a
// small tag set: reads, writes, browsing, properties and subscriptions; a Read
// the plain reader takes must read the same through the document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fake_xml_da_source.h"
#include "item_request_check.h"
#include "support/fuzz_check.h"
#include "xmlda/xml_da_service.h"

using namespace velmora::www;

namespace {

using Operation = std::string (CXmlDaService::*)(const CSoapRequest&);

constexpr Operation kOperations[] = {
    &CXmlDaService::GetStatus,     &CXmlDaService::Read,
    &CXmlDaService::Write,         &CXmlDaService::GetProperties,
    &CXmlDaService::Browse,        &CXmlDaService::Subscribe,
    &CXmlDaService::SubscriptionPolledRefresh, &CXmlDaService::SubscriptionCancel,
};

void FillTags(test::CFakeXmlDaSource& source) {
    source.SetBranches("", {{"Modbus", "Modbus", false}});
    source.SetItems("", {{"Level", "Level", true}, {"Name", "Name", true}});
    source.SetItems("Modbus", {{"Flow", "Modbus.Flow", true}});
    source.SetTag("Level", test::MakeWordTag(5));
    source.SetTag("Name", test::MakeStringTag("pump"));
    source.SetTag("Modbus.Flow", test::MakeFloatTag(1.5));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const test::PlainReadOutcome plain = test::ComparePlainRead(text);
    FUZZ_CHECK(plain == test::PlainReadOutcome::kSame || plain == test::PlainReadOutcome::kLeftToDocument);
    CSoapRequest request;
    if (request.Load(text, true) != SoapReadError::kNone) return 0;
    // A fresh service and tag set each time: subscriptions and queued writes do
    // not carry over from one input to the next.
    test::CFakeXmlDaSource source;
    FillTags(source);
    uint32_t tick = 0;
    CXmlDaService service(source, [&tick] { return tick += 1000; }, SubscriptionLimits{8, 64});
    for (Operation operation : kOperations) {
        const std::string reply = (service.*operation)(request);
        FUZZ_CHECK(!reply.empty());
    }
    return 0;
}
