#include "binding/server_callbacks.h"

#include <shared_mutex>

#include "command/register_write_command.h"
#include "frames/frame_monitor.h"

namespace velmora {
namespace {

// The instance the trampolines reach. Callbacks hold the lock shared while
// they run, so Disable waits for a running one.
std::shared_mutex g_activeLock;
CServerCallbacks* g_active = nullptr;

}  // namespace

void CServerCallbacks::OnServerWrite(SlaveDeviceHandle unit, int area, int start, const uint16_t* values,
                                     int count) {
    if (!unit) return;
    AddRegisterWrite(m_queue, unit, area, start, values, count);
}

void CServerCallbacks::OnServerFrame(int direction, const uint8_t* bytes, int length) {
    if (direction == SLAVEKIT_FRAME_SENT) {
        m_frames.AddServerTx(bytes, length);
    } else if (direction == SLAVEKIT_FRAME_RECEIVED) {
        m_frames.AddServerRx(bytes, length);
    }
}

void CServerCallbacks::Enable() {
    {
        std::unique_lock lock(g_activeLock);
        g_active = this;
    }
    EnableWriteNotifyEx(&CServerCallbacks::WriteTrampoline);
    EnableMessageNotify(&CServerCallbacks::FrameTrampoline);
}

void CServerCallbacks::Disable() {
    std::unique_lock lock(g_activeLock);
    if (g_active != this) return;
    g_active = nullptr;
    EnableWriteNotifyEx(nullptr);
    EnableMessageNotify(nullptr);
}

void CServerCallbacks::WriteTrampoline(SlaveDeviceHandle unit, int area, int start, const uint16_t* values,
                                       int count) {
    std::shared_lock lock(g_activeLock);
    if (g_active) g_active->OnServerWrite(unit, area, start, values, count);
}

void CServerCallbacks::FrameTrampoline(int direction, const uint8_t* bytes, int length) {
    std::shared_lock lock(g_activeLock);
    if (g_active) g_active->OnServerFrame(direction, bytes, length);
}

}  // namespace velmora
