/*
 * Keeps the plug-in's channels and starts, stops and removes them. The lifecycle mutex makes those
 * operations follow one another, while the list mutex covers only the vector and is held briefly;
 * where both are needed, the lifecycle mutex is taken first. Lookups and snapshots hand out shared
 * pointers, so a channel taken off the list lives until the last call using it returns.
 */
#include "framework/channel/channel_manager.h"

#include <algorithm>

namespace velmora::drivers {

CChannelManager::~CChannelManager() {
    std::lock_guard lifecycle(m_lifecycleMutex);
    std::vector<std::shared_ptr<CChannel>> channels;
    {
        std::lock_guard lock(m_listMutex);
        channels.swap(m_channels);
    }
    for (const auto& channel : channels) channel->StopPolling();
}

// The list keeps ownership and the raw pointer serves as the host's handle. The channel does not
// poll until the next StartAll.
CChannel* CChannelManager::AddChannel(std::unique_ptr<ITransport> transport) {
    auto channel = std::make_shared<CChannel>(std::move(transport), m_profile, m_sinks, m_intervalMs);
    std::lock_guard lock(m_listMutex);
    m_channels.push_back(channel);
    return channel.get();
}

bool CChannelManager::RemoveChannel(const void* handle) {
    std::lock_guard lifecycle(m_lifecycleMutex);
    std::shared_ptr<CChannel> channel;
    {
        std::lock_guard lock(m_listMutex);
        const auto found = std::find_if(m_channels.begin(), m_channels.end(),
                                        [handle](const auto& item) { return item.get() == handle; });
        if (found == m_channels.end()) return false;
        channel = *found;
        m_channels.erase(found);
    }
    // Stopping may wait for a transaction, so it runs after the list mutex is released and other
    // channels can still be looked up.
    channel->StopPolling();
    return true;
}

std::shared_ptr<CChannel> CChannelManager::FindChannel(const void* handle) {
    if (!handle) return nullptr;
    std::lock_guard lock(m_listMutex);
    const auto found = std::find_if(m_channels.begin(), m_channels.end(),
                                    [handle](const auto& item) { return item.get() == handle; });
    return found == m_channels.end() ? nullptr : *found;
}

bool CChannelManager::RemoveTag(const void* device, const void* tag) {
    const auto channels = Snapshot();
    // Ends at the first channel that removed the tag; the others answer false after comparing
    // pointers.
    return std::any_of(channels.begin(), channels.end(),
                       [device, tag](const auto& channel) { return channel->RemoveTag(device, tag); });
}

void CChannelManager::StartAll(int intervalMs) {
    std::lock_guard lifecycle(m_lifecycleMutex);
    // A negative interval counts as 0 and is then raised to the minimum. Channels hold a reference
    // to this value, so running ones pick up the change too.
    m_intervalMs = std::max<uint32_t>(intervalMs < 0 ? 0 : static_cast<uint32_t>(intervalMs), kMinimumIntervalMs);
    for (const auto& channel : Snapshot()) channel->StartPolling();
}

void CChannelManager::StopAll() {
    std::lock_guard lifecycle(m_lifecycleMutex);
    const auto channels = Snapshot();
    // Every channel is told first, so their waits end together.
    for (const auto& channel : channels) channel->BeginStop();
    for (const auto& channel : channels) channel->StopPolling();
}

std::vector<std::shared_ptr<CChannel>> CChannelManager::Snapshot() {
    std::lock_guard lock(m_listMutex);
    return m_channels;
}

}  // namespace velmora::drivers
