#pragma once
// A channel: one connection to a field network (the channel io: transport,
// framing, revision rules, stop flag) with the devices reached through it, the
// list lock that guards them and, while polling runs, its poll thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "framework/channel/device_list.h"
#include "framework/channel_io.h"
#include "framework/revision.h"

namespace velmora::drivers {

class CPollThread;

class CChannel : public CChannelIo {
public:
    // `intervalMs` is the plug-in's poll interval; it outlives the channel.
    CChannel(std::unique_ptr<ITransport> transport, const CPluginProfile& profile,
             const CNotifySinks& sinks, const std::atomic<uint32_t>& intervalMs);
    ~CChannel();

    // The channel a device belongs to: every device's io is its channel.
    static CChannel& Of(CPollDevice& device) { return static_cast<CChannel&>(device.Io()); }

    // Recursive, so a callback on the poll thread may add devices and tags.
    std::recursive_mutex& ListLock() { return m_listLock; }

    CPollDevice* AddDevice(uint8_t unit, uint32_t readDelayMs, uint32_t writeDelayMs, void* userHandle);
    // Deletes the device with its tags; false when it is not on this channel.
    bool RemoveDevice(const CPollDevice* device);
    // Deletes the tag when the device is on this channel and the tag is in
    // the list of its area; false otherwise. Neither pointer is used before
    // it is found.
    bool RemoveTag(const void* device, const void* tag);

    // Clears the stop flag and starts the poll thread unless one runs; a
    // thread that cannot be created leaves the channel without polling.
    void StartPolling();
    // Sets the stop flag and wakes every wait under way (delays, a connect, a reply).
    void BeginStop();
    // BeginStop, then waits for the poll thread, deletes every device with
    // its tags and closes the connection.
    void StopPolling();
    bool IsPolling() const { return m_pollThread != nullptr; }

    // Poll loop steps, on the poll thread.
    std::chrono::milliseconds PollInterval() const;
    // Takes the next device in turn and polls it under the list lock, then
    // reports the poll; nothing when there is no device or a stop came.
    void PollNextDevice();

private:
    const std::atomic<uint32_t>& m_intervalMs;
    std::recursive_mutex m_listLock;
    CDeviceList m_devices;
    std::unique_ptr<CPollThread> m_pollThread;
};

}  // namespace velmora::drivers
