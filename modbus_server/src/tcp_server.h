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

// What one run of the server allows its masters.
struct TcpServerLimits {
    // Connections served at once; one more takes the place of the one idle longest.
    size_t maxConnections = 256;
    TcpSessionTimeouts timeouts;
};

class CTcpListenThread {
public:
    CTcpListenThread(CSlaveDeviceList& devices, const CHostCallbacks& callbacks, const TcpServerLimits& limits)
        : m_devices(devices), m_callbacks(callbacks), m_limits(limits) {}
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
    // Takes the session idle longest off the list; none when the list is empty.
    std::unique_ptr<CTcpSession> TakeIdlest();
    void ReportClosed(const CTcpSession& session);

    CSlaveDeviceList& m_devices;
    const CHostCallbacks& m_callbacks;
    const TcpServerLimits m_limits;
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
    // Taken by the next start.
    void SetLimits(const TcpServerLimits& limits);

private:
    CSlaveDeviceList& m_devices;
    const CHostCallbacks& m_callbacks;
    std::mutex m_control;
    uint16_t m_port = 502;
    TcpServerLimits m_limits;
    std::unique_ptr<CTcpListenThread> m_listener;
};

}  // namespace slavekit
