/*
 * Ties one connection to the devices polled over it. Host threads change the device and tag lists
 * under the list lock, and PollNextDevice holds that same lock while it polls one device. Stopping
 * raises the stop flag and interrupts the transport, then releases the thread, empties the device
 * list and closes the connection.
 */
#include "framework/channel/channel.h"

#include <system_error>

#include "framework/channel/poll_thread.h"

namespace velmora::drivers {

CChannel::CChannel(std::unique_ptr<ITransport> transport, const CPluginProfile& profile,
                   const CNotifySinks& sinks, const std::atomic<uint32_t>& intervalMs)
    : CChannelIo(std::move(transport), MakeFraming(profile.framing, profile.revision.framing),
                 profile.revision, sinks),
      m_intervalMs(intervalMs) {}

CChannel::~CChannel() { StopPolling(); }

CPollDevice* CChannel::AddDevice(uint8_t unit, uint32_t readDelayMs, uint32_t writeDelayMs,
                                 void* userHandle) {
    std::lock_guard lock(m_listLock);
    return m_devices.Add(std::make_unique<CPollDevice>(*this, unit, readDelayMs, writeDelayMs, userHandle));
}

bool CChannel::RemoveDevice(const CPollDevice* device) {
    std::lock_guard lock(m_listLock);
    return m_devices.Remove(device);
}

bool CChannel::RemoveTag(const void* device, const void* tag) {
    std::lock_guard lock(m_listLock);
    CPollDevice* owner = m_devices.Find(device);
    if (!owner) return false;
    // A pointer compare finds the tag before it is used.
    auto* pollTag = static_cast<CPollTag*>(const_cast<void*>(tag));
    return owner->HasTag(pollTag) && owner->RemoveTag(pollTag);
}

void CChannel::StartPolling() {
    // Comes before the early return, so a channel that still has its thread drops an earlier stop
    // request too.
    ClearStop();
    if (m_pollThread) return;
    try {
        m_pollThread = std::make_unique<CPollThread>(*this);
    } catch (const std::system_error&) {
        m_pollThread.reset();
    }
}

void CChannel::BeginStop() {
    RequestStop();
    Transport().Interrupt();
}

void CChannel::StopPolling() {
    BeginStop();
    // The list lock is not held here: PollNextDevice takes it, and a thread waiting for it could
    // not finish.
    m_pollThread.reset();
    {
        std::lock_guard lock(m_listLock);
        m_devices.Clear();
    }
    Close();
    // Undoes the interrupt from BeginStop; without it every wait after a restart would fail at
    // once.
    Transport().Resume();
}

std::chrono::milliseconds CChannel::PollInterval() const {
    return std::chrono::milliseconds(m_intervalMs.load());
}

void CChannel::PollNextDevice() {
    void* polledUser = nullptr;
    {
        std::lock_guard lock(m_listLock);
        CPollDevice* device = m_devices.NextInTurn();
        // The flag is read after the lock is taken, since a stop may arrive while this call waits
        // for it.
        if (!device || IsStopping()) return;
        device->Poll();
        polledUser = device->UserHandle();
    }
    // Called with the lock released, so the callback may add or remove devices. Only the copied
    // user handle is passed, as the device itself may be gone by now.
    Sinks().DevicePolled(polledUser);
}

}  // namespace velmora::drivers
