#pragma once
// The real VelmoraRunTime for an attack: its own folder and profile, the
// recording host, a keyed history database, the user database with its
// administrator, memory tags "M1" to "M<n>", the web server on a free loopback
// port with its default limits, and the Modbus TCP server on another one with
// unit 1 (a device of a driver that polls nothing).
#include <string>

#include "support/runtime_process.h"

namespace velmora::bench {

class CAttackRunTime {
public:
    // Fills the history database with `historyRows` rows of the tag "Flow".
    explicit CAttackRunTime(int historyRows = 0, int memoryTags = 0);
    bool Start();
    bool IsRunning();

    int Port() const { return m_runtime.WebPort(); }
    int ModbusPort() const { return m_modbusPort; }
    int MemoryTags() const { return m_memoryTags; }
    testing::CRunTimeProcess& Process() { return m_runtime; }
    // VmRSS of the program, in MB; 0 when it is gone.
    double ResidentMb() const;
    // The processor time the program has used, user and system, in seconds.
    double CpuSeconds() const;
    // Milliseconds until GetSystemTime is answered; -1 when it is not within 30 s.
    double GetSystemTimeMs() const;
    // Milliseconds until a Read of "M1" from the address is answered; -1 when
    // it is not within 30 s.
    double ReadMs(const std::string& address = "127.0.0.1") const;
    // Status of a POST of the body to "/soap/<method>", 0 when none came.
    int Post(const std::string& method, const std::string& body, int timeoutMs = 120000) const;
    // Milliseconds until the administrator's login from the address set its
    // cookie; -1 when it did not.
    double LoginMs(const std::string& address) const;

private:
    testing::CRunTimeProcess m_runtime;
    int m_modbusPort;
    int m_memoryTags = 0;
};

}  // namespace velmora::bench
