#pragma once
// The Modbus TCP server: a listener thread that accepts masters and one session
// thread per connection.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/stoppable_thread.h"
#include "tcp_session.h"

namespace slavekit {

class CTcpListenThread {
public:
    CTcpListenThread(CSlaveDeviceList& devices, const CHostCallbacks& callbacks)
        : m_devices(devices), m_callbacks(callbacks) {}
    ~CTcpListenThread();
    CTcpListenThread(const CTcpListenThread&) = delete;
    CTcpListenThread& operator=(const CTcpListenThread&) = delete;

    // Listens on every local address; false when the port cannot be used.
    bool Start(uint16_t port);
    // Ends the accept loop, then stops every session.
    void Stop();

private:
    void AcceptLoop(velmora::CStopSignal& stop);
    void AddSession(int fd);

    CSlaveDeviceList& m_devices;
    const CHostCallbacks& m_callbacks;
    int m_listenFd = -1;
    velmora::CStoppableThread m_thread;
    std::mutex m_sessionsLock;
    std::vector<std::unique_ptr<CTcpSession>> m_sessions;
};

class CTcpSlaveServer {
public:
    CTcpSlaveServer(CSlaveDeviceList& devices, const CHostCallbacks& callbacks)
        : m_devices(devices), m_callbacks(callbacks) {}
    ~CTcpSlaveServer() { Stop(); }

    bool Start(uint16_t port);
    void Stop();

private:
    CSlaveDeviceList& m_devices;
    const CHostCallbacks& m_callbacks;
    std::mutex m_control;
    uint16_t m_port = 502;
    std::unique_ptr<CTcpListenThread> m_listener;
};

}  // namespace slavekit
