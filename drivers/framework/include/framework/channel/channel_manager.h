#pragma once
// The channel manager of a plug-in: its channels in creation order, the poll
// interval and the plug-in-wide callbacks.
//
// Locks: the list mutex guards the channel list only and is never held while
// a channel's list lock is taken or a poll thread is awaited, so a callback on
// a poll thread may add devices and tags. Starting, stopping and removing
// channels are serialised by the lifecycle mutex, which poll threads never take.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/channel/channel.h"
#include "framework/notify.h"
#include "framework/revision.h"

namespace velmora::drivers {

class CChannelManager {
public:
    static constexpr uint32_t kDefaultIntervalMs = 1000;
    static constexpr uint32_t kMinimumIntervalMs = 20;

    explicit CChannelManager(const CPluginProfile& profile) : m_profile(profile) {}
    // Stops every channel and deletes it.
    ~CChannelManager();
    CChannelManager(const CChannelManager&) = delete;
    CChannelManager& operator=(const CChannelManager&) = delete;

    const CPluginProfile& Profile() const { return m_profile; }
    CNotifySinks& Sinks() { return m_sinks; }
    uint32_t IntervalMs() const { return m_intervalMs.load(); }

    // Appends a channel over the transport; the channel is its handle.
    CChannel* AddChannel(std::unique_ptr<ITransport> transport);
    // Stops the channel's polling and deletes it; false for an unknown handle.
    bool RemoveChannel(const void* handle);
    // The channel with this handle, kept alive for the caller; null when unknown.
    std::shared_ptr<CChannel> FindChannel(const void* handle);
    // Deletes the tag of a device that is on some channel; false when the
    // device is on no channel or the tag is not in the list of its area.
    bool RemoveTag(const void* device, const void* tag);

    // The interval, raised to the minimum, then every channel starts polling.
    void StartAll(int intervalMs);
    // Every channel stops polling, deletes its devices and closes its connection.
    void StopAll();

private:
    std::vector<std::shared_ptr<CChannel>> Snapshot();

    const CPluginProfile& m_profile;
    CNotifySinks m_sinks;
    std::atomic<uint32_t> m_intervalMs{kDefaultIntervalMs};
    std::mutex m_lifecycleMutex;
    std::mutex m_listMutex;
    std::vector<std::shared_ptr<CChannel>> m_channels;
};

}  // namespace velmora::drivers
