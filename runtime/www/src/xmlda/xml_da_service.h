#pragma once
// The OPC XML-DA 1.0 operations over the runtime's tags. Each takes the parsed
// request and gives the reply text. Read, Browse and GetProperties hold the
// SOAP lock shared; Write and the subscription operations hold it alone.
// GetStatus takes no lock.
#include <shared_mutex>
#include <string>

#include "xmlda/soap_request.h"
#include "xmlda/subscription_expiry.h"
#include "xmlda/subscription_registry.h"
#include "xmlda/xml_da_items.h"
#include "xmlda/xml_da_source.h"

namespace velmora::www {

class CXmlDaService {
public:
    explicit CXmlDaService(IXmlDaSource& source, TickSource ticks = SteadyTickCount, SubscriptionLimits limits = {})
        : m_source(source), m_ticks(std::move(ticks)), m_subscriptions(limits) {}

    std::string GetStatus(const CSoapRequest& request);
    std::string Read(const CSoapRequest& request);
    // The same for a Read request read without a document.
    std::string Read(const XmlDaItemRequest& request);
    std::string Write(const CSoapRequest& request);
    std::string GetProperties(const CSoapRequest& request);
    std::string Browse(const CSoapRequest& request);
    std::string Subscribe(const CSoapRequest& request);
    std::string SubscriptionPolledRefresh(const CSoapRequest& request);
    std::string SubscriptionCancel(const CSoapRequest& request);

    CSubscriptionRegistry& Subscriptions() { return m_subscriptions; }

private:
    // Under the SOAP lock the caller holds.
    std::string ReadOrWrite(const XmlDaItemRequest& request, const char* operation, bool queueWrites);

    IXmlDaSource& m_source;
    TickSource m_ticks;
    std::shared_mutex m_soapLock;
    CSubscriptionRegistry m_subscriptions;
    CSubscriptionExpiry m_expiry{m_subscriptions, m_soapLock, m_ticks};
};

}  // namespace velmora::www
