#include "xmlda/xml_da_methods.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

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
    {"SubscriptionCancel", &CXmlDaService::SubscriptionCancel},
    {"GetProperties", &CXmlDaService::GetProperties},
    {"Browse", &CXmlDaService::Browse},
};

// Reads the request; an unreadable one is answered with a SOAP fault and false.
bool LoadRequest(CWebRequest& request, const std::string& text, CSoapRequest& soapRequest) {
    soapRequest.SetClientAddress(request.RemoteAddress());
    const SoapReadError error = soapRequest.Load(text, true);
    if (error == SoapReadError::kNone) return true;
    SendSoapFault(request, SoapClientFaultText(SoapReadErrorText(error)));
    return false;
}

// Gives what a refresh reported back to the next refresh unless its reply was sent.
class CRefreshTelling {
public:
    CRefreshTelling(CXmlDaService& service, std::vector<ToldValue> told) : m_service(service), m_told(std::move(told)) {}
    ~CRefreshTelling() {
        if (!m_sent) m_service.Untell(m_told);
    }
    CRefreshTelling(const CRefreshTelling&) = delete;
    CRefreshTelling& operator=(const CRefreshTelling&) = delete;
    void Sent() { m_sent = true; }

private:
    CXmlDaService& m_service;
    const std::vector<ToldValue> m_told;
    bool m_sent = false;
};

}  // namespace

void DefineXmlDaMethods(CFormTable& forms, CXmlDaService& service) {
    // What a refresh reports stays told only once its reply has been sent.
    forms.Define("SubscriptionPolledRefresh", [&service](CWebRequest& request, const std::string&,
                                                         const std::string& text) {
        CSoapRequest soapRequest;
        if (!LoadRequest(request, text, soapRequest)) return;
        CRefreshReply reply = service.PolledRefresh(soapRequest);
        const auto telling = std::make_shared<CRefreshTelling>(service, std::move(reply.told));
        SendSoapReply(request, 200, std::move(reply.text));
        request.SetAfterReply([telling](bool sent) {
            if (sent) telling->Sent();
        });
    }, kAnyHostReading);
    for (const Binding& binding : kBindings) {
        const bool read = std::string_view(binding.name) == "Read";
        forms.Define(binding.name, [&service, operation = binding.operation, read](
                                       CWebRequest& request, const std::string&, const std::string& text) {
            // Most Read requests take the short way; the rest give the same through the document.
            std::string reply;
            if (read && service.ReadPlain(text, reply)) {
                SendSoapReply(request, 200, std::move(reply));
                return;
            }
            CSoapRequest soapRequest;
            if (!LoadRequest(request, text, soapRequest)) return;
            SendSoapReply(request, 200, (service.*operation)(soapRequest));
        }, binding.rules);
    }
}

}  // namespace velmora::www
