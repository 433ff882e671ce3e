#pragma once
// slavekit's write and message callbacks: a master's write becomes a queued
// register-write command, every server frame goes to the server frame ring.
// slavekit's callbacks carry no context, so one instance at a time is reached
// through static trampolines.
#include <cstdint>

#include "slavekit/slavekit.h"

namespace velmora {

class CCommandQueue;
class CFrameMonitor;

class CServerCallbacks {
public:
    CServerCallbacks(CCommandQueue& queue, CFrameMonitor& frames) : m_queue(queue), m_frames(frames) {}
    ~CServerCallbacks() { Disable(); }
    CServerCallbacks(const CServerCallbacks&) = delete;
    CServerCallbacks& operator=(const CServerCallbacks&) = delete;

    // Start counted from 0; nothing without a unit.
    void OnServerWrite(SlaveDeviceHandle unit, int area, int start, const uint16_t* values, int count);
    // Direction 0 sent, 1 received; any other direction is ignored.
    void OnServerFrame(int direction, const uint8_t* bytes, int length);

    // Installs both callbacks in slavekit, reaching this instance.
    void Enable();
    // Removes them when they reach this instance. When it returns, no callback
    // into this instance is running or will run.
    void Disable();

private:
    static void WriteTrampoline(SlaveDeviceHandle unit, int area, int start, const uint16_t* values, int count);
    static void FrameTrampoline(int direction, const uint8_t* bytes, int length);

    CCommandQueue& m_queue;
    CFrameMonitor& m_frames;
};

}  // namespace velmora
