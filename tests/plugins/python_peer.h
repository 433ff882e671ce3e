#pragma once
// A pymodbus-framed server in a child python process (peers/modbus_peer.py),
// driven through its stdin and stdout.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/pty_pair.h"
#include "test_peer.h"

namespace plugin_test {

enum class PeerTransport { Tcp, Udp, Serial };
enum class PeerFramer { Mbap, Rtu, Ascii };

class CPythonPeer : public ITestPeer {
public:
    // A serial peer answers on the master side of an openpty pair that the
    // test opens; Endpoint() is then the slave path.
    static std::unique_ptr<CPythonPeer> Start(PeerTransport transport, PeerFramer framer);
    ~CPythonPeer() override;

    std::string Endpoint() const override { return m_endpoint; }
    int Port() const override { return m_port; }
    void SetAnswering(bool answering) override;
    // From now on every reply is spoilt as peers/modbus_peer.py's "fault"
    // command says: "none", "late", "unit", "function", "short" or "long".
    void SetFault(const std::string& fault);
    // The unit's replies go out `ms` after its request (0: at once).
    void SetReplyDelay(int unit, int ms);
    // TCP peers: close each connection right after its reply.
    void SetHangUpAfterReply(bool hangUp);
    // Network peers: close the socket and every connection, so connections
    // are refused; listen again on the same port.
    void StopListening();
    void Listen();
    uint16_t Get(Table table, int address) override;
    void Set(Table table, int address, uint16_t value) override;

private:
    CPythonPeer() = default;
    void Spawn(const char* transport, const char* framer);
    // Sends one command line and gives the reply line.
    std::string Command(const std::string& line);
    std::string ReadLine(std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    std::unique_ptr<velmora::drivers::testing::CPtyPair> m_pty;
    int m_port = 0;
    std::string m_endpoint;
    std::string m_pending;
};

}  // namespace plugin_test
