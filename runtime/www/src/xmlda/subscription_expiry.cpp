/*
 * Runs a thread that wakes once a second until it is stopped, purges expired subscriptions, and
 * calls malloc_trim when the registry's change count has moved since the last trim.
 */
#include "xmlda/subscription_expiry.h"

#include <malloc.h>

#include <chrono>
#include <mutex>

namespace velmora::www {
namespace {

constexpr std::chrono::seconds kPurgeInterval{1};

}  // namespace

CSubscriptionExpiry::CSubscriptionExpiry(CSubscriptionRegistry& registry, std::shared_mutex& soapLock,
                                         const TickSource& ticks)
    : m_registry(registry), m_soapLock(soapLock), m_ticks(ticks) {
    m_thread.Start([this](CStopSignal& stop) { Run(stop); });
}

void CSubscriptionExpiry::Run(CStopSignal& stop) {
    while (stop.WaitFor(kPurgeInterval)) {
        // An empty registry is left alone, so idle rounds never take the SOAP lock.
        if (m_registry.Count() > 0) {
            std::unique_lock lock(m_soapLock);
            m_registry.PurgeExpired(m_ticks());
        }
        // Read after the purge, so that its removals lead to a trim in the same round.
        const uint64_t changes = m_registry.Changes();
        if (changes == m_trimmedAt) continue;
        m_trimmedAt = changes;
        malloc_trim(0);
    }
}

}  // namespace velmora::www
