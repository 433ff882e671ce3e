#pragma once
// Runs tests/peers/modbus_peer.py (pymodbus) as a child process on 127.0.0.1.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::drivers::testing {

class CPythonPeer {
public:
    CPythonPeer() = default;
    CPythonPeer(const CPythonPeer&) = delete;
    CPythonPeer& operator=(const CPythonPeer&) = delete;
    ~CPythonPeer() { Stop(); }

    // Arguments as modbus_peer.py takes them; false when the peer does not
    // report its port within a few seconds.
    bool Start(const std::vector<std::string>& arguments);
    // Closes the peer's standard input, which ends it, and reaps it.
    void Stop();
    uint16_t Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    uint16_t m_port = 0;
};

}  // namespace velmora::drivers::testing
