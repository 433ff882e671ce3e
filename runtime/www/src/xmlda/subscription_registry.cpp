#include "xmlda/subscription_registry.h"

#include <algorithm>
#include <chrono>

namespace velmora::www {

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

uint32_t CSubscriptionRegistry::NewHandle() {
    std::lock_guard lock(m_mutex);
    constexpr uint32_t kLimit = 0x80000000u;
    for (;;) {
        const uint32_t handle = m_nextHandle;
        m_nextHandle = m_nextHandle + 1 >= kLimit ? 1 : m_nextHandle + 1;
        const bool taken = std::any_of(m_subscriptions.begin(), m_subscriptions.end(),
                                       [handle](const auto& s) { return s->Handle() == handle; });
        if (!taken) return handle;
    }
}

void CSubscriptionRegistry::Add(std::unique_ptr<CSubscription> subscription) {
    std::lock_guard lock(m_mutex);
    m_subscriptions.push_back(std::move(subscription));
}

CSubscription* CSubscriptionRegistry::Find(long long handle) {
    std::lock_guard lock(m_mutex);
    for (const auto& subscription : m_subscriptions) {
        if (subscription->Handle() == handle) return subscription.get();
    }
    return nullptr;
}

void CSubscriptionRegistry::PurgeExpired(uint32_t now) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_subscriptions, [now](const auto& s) { return s->IsExpired(now); });
}

void CSubscriptionRegistry::Remove(long long handle) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_subscriptions, [handle](const auto& s) { return s->Handle() == handle; });
}

std::size_t CSubscriptionRegistry::Count() {
    std::lock_guard lock(m_mutex);
    return m_subscriptions.size();
}

}  // namespace velmora::www
