/*
 * Keeps the subscriptions of all clients within limits on their number and item weight, in total
 * and per client address. One list owns them; a map by handle points into it, and a map by address
 * and a running total hold the sums, all guarded by one mutex. Add checks every limit before it
 * enters a subscription everywhere, and Forget takes it out of all but the owning list, from which
 * its caller then erases it.
 */
#include "xmlda/subscription_registry.h"

#include <algorithm>
#include <chrono>

#include "users/random_text.h"

namespace velmora::www {
namespace {

constexpr std::size_t kHandleBytes = 16;

}  // namespace

uint32_t SteadyTickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cut to 32 bits makes the count start again from 0 after about 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// A call that returns true also restarts the idle time, so a second call with the same tick
// normally says false: the caller must act on the first answer.
bool CSubscription::IsExpired(uint32_t now) {
    // A smaller tick means the count has wrapped. With a last activity at 4294967000 and now at
    // 200, idle time starts afresh at 200 instead of being measured across the wrap.
    if (now < m_lastActivity) m_lastActivity = now;
    if (now - m_lastActivity < m_expiryMs) return false;
    m_lastActivity = now;
    return true;
}

bool CSubscribedItem::Unchanged(const XmlDaValue& value, uint16_t quality) const {
    return quality == m_lastQuality && ValueIs(value, m_lastType, m_lastInteger, m_lastReal, m_lastText.get());
}

void CSubscribedItem::Remember(const XmlDaValue& value, uint16_t quality) {
    m_lastQuality = quality;
    m_lastType = value.type;
    m_lastInteger = value.integer;
    m_lastReal = value.real;
    // A string is held only for values that have a text, and an existing one is reused. A present
    // but empty text is stored too, so it stays distinct from no text.
    if (!value.text) {
        m_lastText.reset();
    } else if (m_lastText) {
        *m_lastText = *value.text;
    } else {
        m_lastText = std::make_unique<std::string>(*value.text);
    }
}

XmlDaValue CSubscribedItem::LastValue() const {
    XmlDaValue value;
    value.type = m_lastType;
    value.integer = m_lastInteger;
    value.real = m_lastReal;
    if (m_lastText) value.text = *m_lastText;
    return value;
}

// All names and handles share one string, and items keep offsets because that string may move as
// it grows. "Tank1" with handle "h7" in an empty subscription gets offset 0 and lengths 5 and 2;
// the next item starts at 7. Use the returned reference only until the next AddItem or
// ShrinkToFit.
CSubscribedItem& CSubscription::AddItem(std::string_view itemName, std::string_view clientItemHandle) {
    const auto offset = static_cast<uint32_t>(m_texts.size());
    m_texts.append(itemName).append(clientItemHandle);
    return m_items.emplace_back(offset, static_cast<uint32_t>(itemName.size()),
                                static_cast<uint32_t>(clientItemHandle.size()));
}

std::string_view CSubscription::ItemName(const CSubscribedItem& item) const {
    return std::string_view(m_texts).substr(item.m_textOffset, item.m_nameLength);
}

std::string_view CSubscription::ClientItemHandle(const CSubscribedItem& item) const {
    return std::string_view(m_texts).substr(item.m_textOffset + item.m_nameLength, item.m_handleLength);
}

std::size_t CSubscription::ItemWeight() const {
    std::size_t weight = 0;
    for (const CSubscribedItem& item : m_items) {
        // The division rounds down, so an item whose name and handle together are shorter than one
        // unit weighs 1. Add and Forget both compute this sum, so the items must not change in
        // between.
        weight += 1 + (item.m_nameLength + item.m_handleLength) / SubscriptionLimits::kItemTextUnit;
    }
    return weight;
}

void CSubscription::ShrinkToFit() {
    m_items.shrink_to_fit();
    m_texts.shrink_to_fit();
}

// The handle is checked but not reserved, which is why Add looks for a duplicate again. An empty
// handle from RandomHex is passed on, and Add refuses it.
std::string CSubscriptionRegistry::NewHandle() {
    for (;;) {
        std::string handle = RandomHex(kHandleBytes);
        if (handle.empty()) return handle;
        std::lock_guard lock(m_mutex);
        if (!m_byHandle.contains(handle)) return handle;
    }
}

bool CSubscriptionRegistry::Add(std::unique_ptr<CSubscription> subscription, uint32_t now) {
    const std::size_t weight = subscription->ItemWeight();
    subscription->ShrinkToFit();
    std::lock_guard lock(m_mutex);
    // Looked up with find, so that a refused client leaves no empty entry behind.
    const auto share = m_byAddress.find(subscription->ClientAddress());
    const AddressShare held = share == m_byAddress.end() ? AddressShare{} : share->second;
    if (m_itemWeight + weight > m_limits.maxItems || held.subscriptions >= m_limits.maxSubscriptionsPerAddress ||
        held.itemWeight + weight > m_limits.maxItemsPerAddress || subscription->Handle().empty() ||
        m_byHandle.contains(subscription->Handle())) {
        return false;
    }
    // This comes last: once another subscription has been ended to make room, nothing can refuse
    // the new one.
    if (m_subscriptions.size() >= m_limits.maxSubscriptions && !EndOneOfTheBusiest(held.subscriptions, now)) {
        return false;
    }
    m_itemWeight += weight;
    AddressShare& taken = m_byAddress[subscription->ClientAddress()];
    ++taken.subscriptions;
    taken.itemWeight += weight;
    ++m_changes;
    m_byHandle.emplace(subscription->Handle(), subscription.get());
    m_subscriptions.push_back(std::move(subscription));
    return true;
}

bool CSubscriptionRegistry::EndOneOfTheBusiest(std::size_t held, uint32_t now) {
    const auto busiest = std::max_element(m_byAddress.begin(), m_byAddress.end(), [](const auto& a, const auto& b) {
        return a.second.subscriptions < b.second.subscriptions;
    });
    // The busiest address must stay at least level with the newcomer after the exchange. If the
    // newcomer holds 2, an address with 4 gives one up and both have 3; one with 3 would merely
    // swap places, so the request is refused.
    if (busiest == m_byAddress.end() || busiest->second.subscriptions <= held + 1) return false;
    const std::string& address = busiest->first;
    auto longest = m_subscriptions.end();
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        if ((*it)->ClientAddress() != address) continue;
        if (longest == m_subscriptions.end() || (*it)->IdleMs(now) > (*longest)->IdleMs(now)) longest = it;
    }
    // An address counted in the map has subscriptions in the list, so the search has found one.
    // Forget reads it and must run before the erase destroys it.
    Forget(**longest);
    m_subscriptions.erase(longest);
    return true;
}

// The registry still owns the result, and the mutex is free again on return, so the caller must
// keep removals out while using the pointer.
CSubscription* CSubscriptionRegistry::Find(std::string_view handle) {
    std::lock_guard lock(m_mutex);
    const auto found = m_byHandle.find(handle);
    return found == m_byHandle.end() ? nullptr : found->second;
}

// The caller holds m_mutex. The address entry is used without a test because Add created it.
void CSubscriptionRegistry::Forget(const CSubscription& subscription) {
    const std::size_t weight = subscription.ItemWeight();
    m_itemWeight -= weight;
    const auto share = m_byAddress.find(subscription.ClientAddress());
    share->second.itemWeight -= weight;
    if (--share->second.subscriptions == 0) m_byAddress.erase(share);
    m_byHandle.erase(subscription.Handle());
    ++m_changes;
}

std::size_t CSubscriptionRegistry::PurgeExpired(uint32_t now) {
    std::lock_guard lock(m_mutex);
    // Each subscription is tested once, and Forget runs while it is still alive.
    return std::erase_if(m_subscriptions, [&](const std::unique_ptr<CSubscription>& subscription) {
        if (!subscription->IsExpired(now)) return false;
        Forget(*subscription);
        return true;
    });
}

void CSubscriptionRegistry::Remove(std::string_view handle) {
    std::lock_guard lock(m_mutex);
    const auto found = m_byHandle.find(handle);
    if (found == m_byHandle.end()) return;
    // Copied out first, because Forget erases the map entry that found refers to.
    const CSubscription* subscription = found->second;
    Forget(*subscription);
    std::erase_if(m_subscriptions, [subscription](const auto& s) { return s.get() == subscription; });
}

std::size_t CSubscriptionRegistry::Count() {
    std::lock_guard lock(m_mutex);
    return m_subscriptions.size();
}

std::size_t CSubscriptionRegistry::AddressCount() {
    std::lock_guard lock(m_mutex);
    return m_byAddress.size();
}

uint64_t CSubscriptionRegistry::Changes() {
    std::lock_guard lock(m_mutex);
    return m_changes;
}

std::size_t CSubscriptionRegistry::ItemWeight() {
    std::lock_guard lock(m_mutex);
    return m_itemWeight;
}

}  // namespace velmora::www
