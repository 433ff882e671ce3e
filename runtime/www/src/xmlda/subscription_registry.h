#pragma once
// XML-DA subscriptions: what each subscription last reported per item, kept
// until it is cancelled or found expired by the next Subscribe.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "xmlda/xml_da_source.h"

namespace velmora::www {

// Millisecond tick counter that wraps after 2^32 ms.
using TickSource = std::function<uint32_t()>;
uint32_t SteadyTickCount();

// What all live subscriptions may hold together. An item whose name and
// client handle texts are long counts once per kItemTextUnit bytes of them.
struct SubscriptionLimits {
    static constexpr std::size_t kItemTextUnit = 256;
    std::size_t maxSubscriptions = 1000;
    std::size_t maxItems = 100000;
};

struct CSubscribedItem {
    std::string itemName;
    std::string clientItemHandle;
    XmlDaValue lastValue;
    uint16_t lastQuality = 64;
};

class CSubscription {
public:
    CSubscription(uint32_t handle, uint32_t now, uint32_t expiryMs) : m_handle(handle), m_lastActivity(now), m_expiryMs(expiryMs) {}
    uint32_t Handle() const { return m_handle; }
    uint32_t ExpiryMs() const { return m_expiryMs; }
    void Touch(uint32_t now) { m_lastActivity = now; }
    // True when the expiry interval has passed since the last activity.
    bool IsExpired(uint32_t now);
    std::vector<CSubscribedItem>& Items() { return m_items; }
    // What the items count against SubscriptionLimits::maxItems.
    std::size_t ItemWeight() const;

private:
    uint32_t m_handle;
    uint32_t m_lastActivity;
    uint32_t m_expiryMs;
    std::vector<CSubscribedItem> m_items;
};

class CSubscriptionRegistry {
public:
    explicit CSubscriptionRegistry(SubscriptionLimits limits = {}) : m_limits(limits) {}

    // A handle that no live subscription has, below 2^31.
    uint32_t NewHandle();
    // Adds the subscription unless it would take the registry past a limit;
    // false then, and the subscription is dropped.
    bool Add(std::unique_ptr<CSubscription> subscription);
    // Valid until the subscription is removed; callers hold the SOAP lock.
    CSubscription* Find(long long handle);
    void PurgeExpired(uint32_t now);
    void Remove(long long handle);
    // The items' weight of all live subscriptions.
    std::size_t ItemWeight();
    std::size_t Count();

private:
    const SubscriptionLimits m_limits;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<CSubscription>> m_subscriptions;
    std::unordered_map<uint32_t, CSubscription*> m_byHandle;
    std::size_t m_itemWeight = 0;
    uint32_t m_nextHandle = 1;
};

}  // namespace velmora::www
