/*
 * Brings slavekit's callbacks, which carry no context, to one active instance. Each trampoline
 * enters the gate, loads the active pointer and calls the instance, which queues the write or
 * records the frame. Enable and Disable switch the pointer first and wait on the gate afterwards.
 * Neither may be called from inside a callback, since the caller's own pass would keep the gate
 * from emptying.
 */
#include "binding/server_callbacks.h"

#include <atomic>
#include <mutex>

#include "binding/callback_gate.h"
#include "command/register_write_command.h"
#include "frames/frame_monitor.h"

namespace velmora {
namespace {

// The instance the trampolines reach. Callbacks pass the gate while they run,
// so Enable and Disable wait for running ones.
std::mutex g_switchLock;
std::atomic<CServerCallbacks*> g_active{nullptr};
CCallbackGate g_gate;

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
        std::lock_guard lock(g_switchLock);
        g_active.store(this);
        // Callbacks still running in a previously active instance finish before the new one is
        // installed.
        g_gate.WaitForPassing();
    }
    EnableWriteNotifyEx(&CServerCallbacks::WriteTrampoline);
    EnableMessageNotify(&CServerCallbacks::FrameTrampoline);
}

void CServerCallbacks::Disable() {
    std::lock_guard lock(g_switchLock);
    // An instance that another has replaced leaves the callbacks alone, so its destructor cannot
    // cut off the newer one.
    if (g_active.load() != this) return;
    g_active.store(nullptr);
    EnableWriteNotifyEx(nullptr);
    EnableMessageNotify(nullptr);
    g_gate.WaitForPassing();
}

void CServerCallbacks::WriteTrampoline(SlaveDeviceHandle unit, int area, int start, const uint16_t* values,
                                       int count) {
    // The pass must come before the load; otherwise a switching thread could find the gate empty
    // while this one already holds the old pointer.
    CCallbackGate::CPass pass(g_gate);
    if (CServerCallbacks* active = g_active.load()) active->OnServerWrite(unit, area, start, values, count);
}

void CServerCallbacks::FrameTrampoline(int direction, const uint8_t* bytes, int length) {
    CCallbackGate::CPass pass(g_gate);
    if (CServerCallbacks* active = g_active.load()) active->OnServerFrame(direction, bytes, length);
}

}  // namespace velmora
