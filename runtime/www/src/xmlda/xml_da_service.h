#pragma once
// The OPC XML-DA 1.0 operations over the runtime's tags. Each takes the parsed
// request and gives the reply text. Read, Browse and GetProperties hold the
// SOAP lock shared; Write and the subscription operations hold it alone.
// GetStatus takes no lock.
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "web/reply_limit.h"
#include "xmlda/soap_request.h"
#include "xmlda/subscription_expiry.h"
#include "xmlda/subscription_registry.h"
#include "xmlda/xml_da_items.h"
#include "xmlda/xml_da_read_plan.h"
#include "xmlda/xml_da_source.h"

namespace velmora::www {

// A value and quality a refresh reports for one subscribed item, and the ones
// the item remembered before.
struct ToldValue {
    std::string handle;  // the subscription's
    std::size_t item;    // its place in the subscription's items
    XmlDaValue value;
    uint16_t quality;
    XmlDaValue before;
    uint16_t qualityBefore;
};

// A refresh's reply text and what it reports.
struct CRefreshReply {
    std::string text;
    std::vector<ToldValue> told;
};

class CXmlDaService {
public:
    // A reply past maxReplyBytes is not built on: the operation throws CReplyTooLarge.
    explicit CXmlDaService(IXmlDaSource& source, TickSource ticks = SteadyTickCount, SubscriptionLimits limits = {},
                           std::size_t maxReplyBytes = kDefaultMaxReplyBytes)
        : m_source(source), m_ticks(std::move(ticks)), m_maxReplyBytes(maxReplyBytes), m_subscriptions(limits) {}

    std::string GetStatus(const CSoapRequest& request);
    std::string Read(const CSoapRequest& request);
    // A Read of the plain form (ReadPlainItemRequest) from the plan this thread
    // kept for the same text while the project stays the same; false, leaving
    // the reply alone, for a text of another form.
    bool ReadPlain(std::string_view text, std::string& reply);
    std::string Write(const CSoapRequest& request);
    std::string GetProperties(const CSoapRequest& request);
    std::string Browse(const CSoapRequest& request);
    std::string Subscribe(const CSoapRequest& request);
    std::string SubscriptionPolledRefresh(const CSoapRequest& request);
    // The same, with what the reply reports: a reply that never reaches the
    // client gives it to Untell, so that the next refresh reports it again.
    CRefreshReply PolledRefresh(const CSoapRequest& request);
    // Each item still remembering what was told goes back to what it remembered before.
    void Untell(const std::vector<ToldValue>& told);
    std::string SubscriptionCancel(const CSoapRequest& request);

    CSubscriptionRegistry& Subscriptions() { return m_subscriptions; }

private:
    // Under the SOAP lock the caller holds.
    std::string ReplyOfPlan(const XmlDaReadPlan& plan);
    std::string WriteItems(const XmlDaItemRequest& request);

    static uint64_t NextInstance();

    IXmlDaSource& m_source;
    const uint64_t m_instance = NextInstance();  // tells the plans of services apart
    TickSource m_ticks;
    const std::size_t m_maxReplyBytes;
    std::shared_mutex m_soapLock;
    CSubscriptionRegistry m_subscriptions;
    CSubscriptionExpiry m_expiry{m_subscriptions, m_soapLock, m_ticks};
};

}  // namespace velmora::www
