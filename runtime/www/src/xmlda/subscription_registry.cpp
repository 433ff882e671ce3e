#include "xmlda/subscription_registry.h"

#include <chrono>

namespace velmora::www {
namespace {

constexpr uint32_t kHandleLimit = 0x80000000u;

}  // namespace

uint32_t SteadyTickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool CSubscription::IsExpired(uint32_t now) {
    if (now < m_lastActivity) m_lastActivity = now;
    if (now - m_lastActivity < m_expiryMs) return false;
    m_lastActivity = now;
    return true;
}

std::size_t CSubscription::ItemWeight() const {
    std::size_t weight = 0;
    for (const CSubscribedItem& item : m_items) {
        weight += 1 + (item.itemName.size() + item.clientItemHandle.size()) / SubscriptionLimits::kItemTextUnit;
    }
    return weight;
}

uint32_t CSubscriptionRegistry::NewHandle() {
    std::lock_guard lock(m_mutex);
    // Live handles are at most the subscription limit, so this ends soon.
    for (;;) {
        const uint32_t handle = m_nextHandle;
        m_nextHandle = m_nextHandle + 1 >= kHandleLimit ? 1 : m_nextHandle + 1;
        if (!m_byHandle.contains(handle)) return handle;
    }
}

bool CSubscriptionRegistry::Add(std::unique_ptr<CSubscription> subscription) {
    const std::size_t weight = subscription->ItemWeight();
    std::lock_guard lock(m_mutex);
    if (m_subscriptions.size() >= m_limits.maxSubscriptions || m_itemWeight + weight > m_limits.maxItems ||
        m_byHandle.contains(subscription->Handle())) {
        return false;
    }
    m_itemWeight += weight;
    m_byHandle.emplace(subscription->Handle(), subscription.get());
    m_subscriptions.push_back(std::move(subscription));
    return true;
}

CSubscription* CSubscriptionRegistry::Find(long long handle) {
    if (handle <= 0 || handle >= kHandleLimit) return nullptr;
    std::lock_guard lock(m_mutex);
    const auto found = m_byHandle.find(static_cast<uint32_t>(handle));
    return found == m_byHandle.end() ? nullptr : found->second;
}

void CSubscriptionRegistry::PurgeExpired(uint32_t now) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_subscriptions, [&](const std::unique_ptr<CSubscription>& subscription) {
        if (!subscription->IsExpired(now)) return false;
        m_itemWeight -= subscription->ItemWeight();
        m_byHandle.erase(subscription->Handle());
        return true;
    });
}

void CSubscriptionRegistry::Remove(long long handle) {
    if (handle <= 0 || handle >= kHandleLimit) return;
    std::lock_guard lock(m_mutex);
    const auto found = m_byHandle.find(static_cast<uint32_t>(handle));
    if (found == m_byHandle.end()) return;
    const CSubscription* subscription = found->second;
    m_byHandle.erase(found);
    m_itemWeight -= subscription->ItemWeight();
    std::erase_if(m_subscriptions, [subscription](const auto& s) { return s.get() == subscription; });
}

std::size_t CSubscriptionRegistry::Count() {
    std::lock_guard lock(m_mutex);
    return m_subscriptions.size();
}

std::size_t CSubscriptionRegistry::ItemWeight() {
    std::lock_guard lock(m_mutex);
    return m_itemWeight;
}

}  // namespace velmora::www
