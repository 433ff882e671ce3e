#pragma once
// XML-DA subscriptions: what each subscription last reported per item, kept
// until it is cancelled or found expired (by the next Subscribe or the
// expiry timer).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "xmlda/xml_da_source.h"

namespace velmora::www {

// Millisecond tick counter that wraps after 2^32 ms.
using TickSource = std::function<uint32_t()>;
uint32_t SteadyTickCount();

// What all live subscriptions may hold together, and what those of one client
// address may hold. An item whose name and client handle texts are long counts
// once per kItemTextUnit bytes of them.
struct SubscriptionLimits {
    static constexpr std::size_t kItemTextUnit = 256;
    // An hour: a client that stays away longer subscribes again.
    static constexpr int kMostPingRateSeconds = 3600;
    std::size_t maxSubscriptions = 1000;
    std::size_t maxItems = 100000;
    std::size_t maxSubscriptionsPerAddress = 250;
    std::size_t maxItemsPerAddress = 25000;
    // A smaller ping rate counts as this many seconds.
    int leastPingRateSeconds = 15;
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
    XmlDaValue LastValue() const;
    uint16_t LastQuality() const { return m_lastQuality; }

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
    // The client address is the one whose share the subscription takes.
    CSubscription(std::string handle, std::string clientAddress, uint32_t now, uint32_t expiryMs)
        : m_handle(std::move(handle)), m_clientAddress(std::move(clientAddress)), m_lastActivity(now), m_expiryMs(expiryMs) {}
    const std::string& Handle() const { return m_handle; }
    const std::string& ClientAddress() const { return m_clientAddress; }
    uint32_t ExpiryMs() const { return m_expiryMs; }
    void Touch(uint32_t now) { m_lastActivity = now; }
    // Milliseconds since the last activity, across a wrap of the tick counter.
    uint32_t IdleMs(uint32_t now) const { return now - m_lastActivity; }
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
    const std::string m_handle;
    const std::string m_clientAddress;
    uint32_t m_lastActivity;
    uint32_t m_expiryMs;
    std::vector<CSubscribedItem> m_items;
    std::string m_texts;  // every item's name and client handle, one after the other
};

class CSubscriptionRegistry {
public:
    explicit CSubscriptionRegistry(SubscriptionLimits limits = {}) : m_limits(limits) {}
    const SubscriptionLimits& Limits() const { return m_limits; }

    // A handle that no one can guess and no live subscription has: 128 random
    // bits as hexadecimal text; empty when the random source failed.
    std::string NewHandle();
    // Adds the subscription unless it would take the registry or its client
    // address past a limit; false then, and the subscription is dropped. When
    // only the registry's count is full and the client address holds less than
    // its share, the longest-unpolled subscription of the address that holds
    // the most makes room. `now` is the tick the subscription was made at.
    bool Add(std::unique_ptr<CSubscription> subscription, uint32_t now);
    // Valid until the subscription is removed; callers hold the SOAP lock.
    CSubscription* Find(std::string_view handle);
    // Removes every expired subscription; how many it removed.
    std::size_t PurgeExpired(uint32_t now);
    void Remove(std::string_view handle);
    // The items' weight of all live subscriptions.
    std::size_t ItemWeight();
    std::size_t Count();
    // The client addresses that hold live subscriptions.
    std::size_t AddressCount();
    // Counts every addition and removal.
    uint64_t Changes();

private:
    // What the subscriptions of one client address hold.
    struct AddressShare {
        std::size_t subscriptions = 0;
        std::size_t itemWeight = 0;
    };
    // Under the lock: takes the subscription out of the totals and its address's share.
    void Forget(const CSubscription& subscription);
    // Under the lock: ends the longest-unpolled subscription of the address
    // that holds the most, when it holds more than one past `held`; true then.
    bool EndOneOfTheBusiest(std::size_t held, uint32_t now);

    const SubscriptionLimits m_limits;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<CSubscription>> m_subscriptions;
    std::map<std::string, CSubscription*, std::less<>> m_byHandle;
    std::map<std::string, AddressShare, std::less<>> m_byAddress;  // addresses with subscriptions only
    std::size_t m_itemWeight = 0;
    uint64_t m_changes = 0;
};

}  // namespace velmora::www
