#pragma once
// XML-DA subscriptions: what each subscription last reported per item, kept
// until it is cancelled or found expired (by the next Subscribe or the
// expiry timer).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

// What a subscription remembers of one item: where its texts lie in the
// subscription's text store, and the value and quality last reported.
class CSubscribedItem {
public:
    CSubscribedItem(uint32_t textOffset, uint32_t nameLength, uint32_t handleLength)
        : m_textOffset(textOffset), m_nameLength(nameLength), m_handleLength(handleLength) {}
    // True when the value and quality are those last reported.
    bool Unchanged(const XmlDaValue& value, uint16_t quality) const;
    void Remember(const XmlDaValue& value, uint16_t quality);

private:
    friend class CSubscription;
    uint32_t m_textOffset;
    uint32_t m_nameLength;
    uint32_t m_handleLength;
    uint16_t m_lastQuality = 64;
    uint16_t m_lastType = 0;  // empty until a value is remembered
    long long m_lastInteger = 0;
    double m_lastReal = 0.0;
    std::unique_ptr<std::string> m_lastText;  // a String value's text
};

class CSubscription {
public:
    CSubscription(uint32_t handle, uint32_t now, uint32_t expiryMs) : m_handle(handle), m_lastActivity(now), m_expiryMs(expiryMs) {}
    uint32_t Handle() const { return m_handle; }
    uint32_t ExpiryMs() const { return m_expiryMs; }
    void Touch(uint32_t now) { m_lastActivity = now; }
    // True when the expiry interval has passed since the last activity.
    bool IsExpired(uint32_t now);
    // Appends an item with an empty last value and quality 64.
    CSubscribedItem& AddItem(std::string_view itemName, std::string_view clientItemHandle);
    std::vector<CSubscribedItem>& Items() { return m_items; }
    std::string_view ItemName(const CSubscribedItem& item) const;
    std::string_view ClientItemHandle(const CSubscribedItem& item) const;
    // What the items count against SubscriptionLimits::maxItems.
    std::size_t ItemWeight() const;
    // Gives back the room kept for more items.
    void ShrinkToFit();

private:
    uint32_t m_handle;
    uint32_t m_lastActivity;
    uint32_t m_expiryMs;
    std::vector<CSubscribedItem> m_items;
    std::string m_texts;  // every item's name and client handle, one after the other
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
    // Removes every expired subscription; how many it removed.
    std::size_t PurgeExpired(uint32_t now);
    void Remove(long long handle);
    // The items' weight of all live subscriptions.
    std::size_t ItemWeight();
    std::size_t Count();
    // Counts every addition and removal.
    uint64_t Changes();

private:
    const SubscriptionLimits m_limits;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<CSubscription>> m_subscriptions;
    std::unordered_map<uint32_t, CSubscription*> m_byHandle;
    std::size_t m_itemWeight = 0;
    uint32_t m_nextHandle = 1;
    uint64_t m_changes = 0;
};

}  // namespace velmora::www
