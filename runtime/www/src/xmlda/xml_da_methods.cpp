#include "xmlda/xml_da_methods.h"

#include <string_view>

#include "web/soap_reply.h"
#include "xmlda/soap_writer.h"

namespace velmora::www {
namespace {

using Operation = std::string (CXmlDaService::*)(const CSoapRequest&);

struct Binding {
    const char* name;
    Operation operation;
    FormRules rules = kAnyHostReading;
};

const Binding kBindings[] = {
    {"GetStatus", &CXmlDaService::GetStatus},
    {"Read", &CXmlDaService::Read},
    // Writes reach the field devices.
    {"Write", &CXmlDaService::Write, kAnyHostChange},
    {"Subscribe", &CXmlDaService::Subscribe},
    {"SubscriptionPolledRefresh", &CXmlDaService::SubscriptionPolledRefresh},
    {"SubscriptionCancel", &CXmlDaService::SubscriptionCancel},
    {"GetProperties", &CXmlDaService::GetProperties},
    {"Browse", &CXmlDaService::Browse},
};

}  // namespace

void DefineXmlDaMethods(CFormTable& forms, CXmlDaService& service) {
    for (const Binding& binding : kBindings) {
        const bool read = std::string_view(binding.name) == "Read";
        forms.Define(binding.name, [&service, operation = binding.operation, read](
                                       CWebRequest& request, const std::string&, const std::string& text) {
            // Most Read requests take the short way; the rest give the same through the document.
            std::string reply;
            if (read && service.ReadPlain(text, reply)) {
                SendSoapReply(request, 200, reply);
                return;
            }
            CSoapRequest soapRequest;
            soapRequest.SetClientAddress(request.RemoteAddress());
            const SoapReadError error = soapRequest.Load(text, true);
            if (error != SoapReadError::kNone) {
                SendSoapFault(request, SoapClientFaultText(SoapReadErrorText(error)));
                return;
            }
            SendSoapReply(request, 200, (service.*operation)(soapRequest));
        }, binding.rules);
    }
}

}  // namespace velmora::www
