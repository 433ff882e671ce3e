#pragma once
// The Modbus TCP server: a listener thread that accepts masters and one session
// thread per connection.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "address_shares.h"
#include "common/stoppable_thread.h"
#include "eviction_log.h"
#include "tcp_session.h"

namespace slavekit {

// What one run of the server allows its masters.
struct TcpServerLimits {
    // Connections served at once; one more takes the place of the quietest
    // connection of the address that holds the most.
    size_t maxConnections = 256;
    // Connections of one client address; one more takes the place of that
    // address's quietest. 0: half of maxConnections.
    size_t maxPerAddress = 0;
    TcpSessionTimeouts timeouts;

    size_t PerAddress() const;
};

class CTcpListenThread {
public:
    CTcpListenThread(CSlaveDeviceList& devices, const CHostCallbacks& callbacks, const TcpServerLimits& limits);
    ~CTcpListenThread();
    CTcpListenThread(const CTcpListenThread&) = delete;
    CTcpListenThread& operator=(const CTcpListenThread&) = delete;

    // Listens on every local address; false when the port cannot be used.
    bool Start(uint16_t port);
    // Ends the accept loop, then stops every session.
    void Stop();
    // Client addresses that hold connections, once ended sessions are let go;
    // and addresses whose closed connections the log still counts.
    size_t HoldingAddresses();
    size_t LoggedAddresses();

private:
    void AcceptLoop(velmora::CStopSignal& stop);
    void AddSession(int fd, uint32_t address);
    // Logs the held-back eviction counts now due; looks at most once a check interval.
    void TellDueEvictions();
    // Under the sessions lock.
    void EraseEndedLocked();
    // The session to close so that one more from the address fits; none while there is room.
    std::unique_ptr<CTcpSession> MakeRoomLocked(uint32_t address);
    // The address's session that has never sent a request, else the one quiet longest.
    std::unique_ptr<CTcpSession> TakeQuietestLocked(uint32_t address);
    void Report(const std::vector<std::string>& lines) const;

    CSlaveDeviceList& m_devices;
    const CHostCallbacks& m_callbacks;
    const TcpServerLimits m_limits;
    int m_listenFd = -1;
    velmora::CStoppableThread m_thread;
    std::mutex m_sessionsLock;
    std::vector<std::unique_ptr<CTcpSession>> m_sessions;
    CAddressShares m_shares;
    CEvictionLog m_evictions;
    std::chrono::steady_clock::time_point m_lastEvictionCheck;  // the accept thread's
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
    void SetMaxConnections(size_t count);
    void SetMaxPerAddress(size_t count);

private:
    CSlaveDeviceList& m_devices;
    const CHostCallbacks& m_callbacks;
    std::mutex m_control;
    uint16_t m_port = 502;
    TcpServerLimits m_limits;
    std::unique_ptr<CTcpListenThread> m_listener;
};

}  // namespace slavekit
