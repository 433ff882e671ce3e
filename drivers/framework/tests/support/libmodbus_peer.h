#pragma once
// libmodbus servers for driver tests: Modbus TCP on 127.0.0.1 and Modbus RTU
// on the master side of a pty pair. Each area holds 1000 entries from 0;
// holding and input register n start as n.
#include <modbus/modbus.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace velmora::drivers::testing {

// Listens for a server context made on 127.0.0.1 (one-second indication
// time-out); gives the listening socket (-1 on failure) and the port bound.
int ListenOnLoopback(modbus_t* context, uint16_t& port);

class CLibmodbusPeer {
public:
    CLibmodbusPeer();
    virtual ~CLibmodbusPeer();
    CLibmodbusPeer(const CLibmodbusPeer&) = delete;
    CLibmodbusPeer& operator=(const CLibmodbusPeer&) = delete;

    // Requests are still taken in but never answered while silent.
    void SetSilent(bool silent) { m_silent = silent; }
    uint16_t Holding(uint16_t address);
    void SetHolding(uint16_t address, uint16_t value);
    bool Coil(uint16_t address);
    void Stop();

protected:
    // Receives one request on the context's socket and answers it; false
    // when the connection is gone.
    bool ServeOne(modbus_t* context);
    void Run(void (CLibmodbusPeer::*loop)());
    bool Stopping() const { return m_stop.load(); }

private:
    modbus_mapping_t* m_mapping;
    std::mutex m_mutex;
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class CLibmodbusTcpServer final : public CLibmodbusPeer {
public:
    ~CLibmodbusTcpServer() override;
    // Port 0 picks a free one; false when it cannot listen.
    bool Start(uint16_t port = 0);
    uint16_t Port() const { return m_port; }

private:
    void Loop();
    modbus_t* m_context = nullptr;
    int m_listener = -1;
    uint16_t m_port = 0;
};

class CLibmodbusRtuServer final : public CLibmodbusPeer {
public:
    ~CLibmodbusRtuServer() override;
    // Serves unit 1 on the pty master; the caller keeps the descriptor.
    bool Start(int masterFd);

private:
    void Loop();
    modbus_t* m_context = nullptr;
    int m_master = -1;
};

}  // namespace velmora::drivers::testing
