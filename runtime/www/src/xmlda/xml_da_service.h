#pragma once
// The OPC XML-DA 1.0 operations over the runtime's tags. Each takes the parsed
// request and gives the reply text. All but GetStatus run under the one SOAP
// lock, which also guards the subscriptions.
#include <mutex>
#include <string>

#include "xmlda/soap_request.h"
#include "xmlda/subscription_registry.h"
#include "xmlda/xml_da_source.h"

namespace velmora::www {

class CXmlDaService {
public:
    explicit CXmlDaService(IXmlDaSource& source, TickSource ticks = SteadyTickCount)
        : m_source(source), m_ticks(std::move(ticks)) {}

    std::string GetStatus(const CSoapRequest& request);
    std::string Read(const CSoapRequest& request);
    std::string Write(const CSoapRequest& request);
    std::string GetProperties(const CSoapRequest& request);
    std::string Browse(const CSoapRequest& request);
    std::string Subscribe(const CSoapRequest& request);
    std::string SubscriptionPolledRefresh(const CSoapRequest& request);
    std::string SubscriptionCancel(const CSoapRequest& request);

    CSubscriptionRegistry& Subscriptions() { return m_subscriptions; }

private:
    std::string ReadOrWrite(const CSoapRequest& request, const char* operation, bool queueWrites);

    IXmlDaSource& m_source;
    TickSource m_ticks;
    std::mutex m_soapLock;
    CSubscriptionRegistry m_subscriptions;
};

}  // namespace velmora::www
