#pragma once
// Removes expired subscriptions once a second, whether or not another
// Subscribe comes. Purges run under the SOAP lock held alone, so no operation
// under way loses its subscription. After subscriptions came or went, the
// memory their requests, replies and items left free goes back to the system.
#include <shared_mutex>

#include "common/stoppable_thread.h"
#include "xmlda/subscription_registry.h"

namespace velmora::www {

class CSubscriptionExpiry {
public:
    // Starts the timer; the registry, lock and tick source outlive it.
    CSubscriptionExpiry(CSubscriptionRegistry& registry, std::shared_mutex& soapLock, const TickSource& ticks);

private:
    void Run(CStopSignal& stop);

    CSubscriptionRegistry& m_registry;
    std::shared_mutex& m_soapLock;
    const TickSource& m_ticks;
    uint64_t m_trimmedAt = 0;  // the registry's change count at the last trim
    CStoppableThread m_thread;  // last: stopped before the rest goes
};

}  // namespace velmora::www
