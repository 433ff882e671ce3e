#pragma once
// libmodbus servers that the plug-ins poll: Modbus TCP on a loopback port, or
// Modbus RTU on the master side of an openpty pair. Each runs one thread that
// a stop ends within a poll slice.
#include <modbus/modbus.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_pair.h"
#include "test_peer.h"

namespace plugin_test {

class CLibmodbusPeer : public ITestPeer {
public:
    // Modbus TCP on 127.0.0.1, an ephemeral port.
    static std::unique_ptr<CLibmodbusPeer> StartTcp();
    // Modbus RTU for one unit behind an openpty pair; Endpoint() is the slave path.
    static std::unique_ptr<CLibmodbusPeer> StartRtu(int unit);
    ~CLibmodbusPeer() override;

    std::string Endpoint() const override { return m_endpoint; }
    int Port() const override { return m_port; }
    void SetAnswering(bool answering) override { m_answering = answering; }
    uint16_t Get(Table table, int address) override;
    void Set(Table table, int address, uint16_t value) override;

    // The next n TCP replies carry a transaction identifier other than the request's.
    void CorruptNextTransactionIds(int n) { m_corruptIds = n; }
    // Transaction identifiers of the TCP requests received so far.
    std::vector<uint16_t> ReceivedTransactionIds();

private:
    CLibmodbusPeer() = default;
    void Run();
    void ServeTcp();
    void ServeRtu();
    // Reads one request from fd and answers it; false when the connection is gone.
    bool Answer(int fd);

    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_map = nullptr;
    std::mutex m_mapMutex;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answering{true};
    std::atomic<int> m_corruptIds{0};
    std::vector<uint16_t> m_ids;
    bool m_tcp = false;
    int m_listenFd = -1;
    std::unique_ptr<velmora::drivers::testing::CPtyPair> m_pty;
    int m_port = 0;
    std::string m_endpoint;
    std::thread m_thread;
};

}  // namespace plugin_test
