#pragma once
// A Modbus RTU server on one serial port: a thread that assembles request frames,
// answers those for units of the library and hands writes to the host.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/stoppable_thread.h"
#include "modbus_request.h"
#include "serial_port.h"

namespace slavekit {

class CRtuSlaveServer {
public:
    CRtuSlaveServer(CSlaveDeviceList& devices, const CHostCallbacks& callbacks)
        : m_devices(devices), m_callbacks(callbacks), m_handler(devices, callbacks) {}
    ~CRtuSlaveServer() { Stop(); }
    CRtuSlaveServer(const CRtuSlaveServer&) = delete;
    CRtuSlaveServer& operator=(const CRtuSlaveServer&) = delete;

    // portName: "COM%d:", "\\.\COM%d" or a device path.
    bool Start(const char* portName, const SerialSettings& settings);
    void Stop();

private:
    enum class StartResult { kStarted, kFailed, kPortNotOpened, kPortNotConfigured };

    // Runs under the control lock; reports nothing, so that no host code runs under it.
    StartResult StartLocked(const char* portName, const SerialSettings& settings);

    void Run(velmora::CStopSignal& stop);
    // True to read on at once; false to purge the port first.
    bool ReadFrames(velmora::CStopSignal& stop);
    void HandleRequest(const uint8_t* frame, size_t length, const velmora::CStopSignal& stop);
    bool IsLocalUnit(uint8_t unitId);

    CSlaveDeviceList& m_devices;
    const CHostCallbacks& m_callbacks;
    CRequestHandler m_handler;
    std::mutex m_control;
    CSerialPort m_port;
    uint32_t m_baudRate = 9600;
    velmora::CStoppableThread m_thread;
    std::array<uint8_t, 4096> m_buffer{};
};

}  // namespace slavekit
