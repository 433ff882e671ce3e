/*
 * Serves Modbus requests out of in-memory tables, over TCP on the loopback address or over RTU on
 * a pseudo-terminal. A start function builds the libmodbus context and its transport, then Run
 * allocates the tables and starts the serve thread, which polls for input and hands each readable
 * descriptor to Answer. All TCP connections share one context, so requests are handled one at a
 * time. Tests reach the tables through Get and Set, under the mutex that Answer holds while it
 * replies.
 */
#include "libmodbus_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace plugin_test {
namespace {

// Size of each of the four tables: Get and Set take addresses 0 to 1999 and do not check them.
constexpr int kRegisters = 2000;
constexpr int kPollSliceMs = 20;

}  // namespace

std::unique_ptr<CLibmodbusPeer> CLibmodbusPeer::StartTcp() {
    std::unique_ptr<CLibmodbusPeer> peer(new CLibmodbusPeer());
    peer->m_tcp = true;
    peer->m_ctx = modbus_new_tcp("127.0.0.1", 0);
    if (!peer->m_ctx) throw std::runtime_error("modbus_new_tcp failed");
    peer->m_listenFd = modbus_tcp_listen(peer->m_ctx, 4);
    if (peer->m_listenFd < 0) throw std::runtime_error("modbus_tcp_listen failed");
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    // Port 0 let the system choose a free port, so the number is known only now, and in network
    // byte order.
    getsockname(peer->m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    peer->m_port = ntohs(addr.sin_port);
    peer->m_endpoint = "127.0.0.1";
    peer->Run();
    return peer;
}

std::unique_ptr<CLibmodbusPeer> CLibmodbusPeer::StartRtu(int unit) {
    std::unique_ptr<CLibmodbusPeer> peer(new CLibmodbusPeer());
    peer->m_pty = std::make_unique<velmora::drivers::testing::CPtyPair>();
    if (!peer->m_pty->IsOpen()) throw std::runtime_error("openpty failed");
    peer->m_endpoint = peer->m_pty->SlavePath();
    // The device path is never opened: the pty master is handed over instead.
    peer->m_ctx = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    if (!peer->m_ctx) throw std::runtime_error("modbus_new_rtu failed");
    modbus_set_slave(peer->m_ctx, unit);
    modbus_set_socket(peer->m_ctx, peer->m_pty->Master());
    peer->Run();
    return peer;
}

// Comes last in both start functions, because the thread uses the mode, the context and the
// descriptors at once.
void CLibmodbusPeer::Run() {
    m_map = modbus_mapping_new(kRegisters, kRegisters, kRegisters, kRegisters);
    if (!m_map) throw std::runtime_error("modbus_mapping_new failed");
    // Without a limit libmodbus may wait for a request indefinitely, and the thread would not get
    // back to m_stop.
    modbus_set_indication_timeout(m_ctx, 1, 0);
    m_thread = std::thread([this] { m_tcp ? ServeTcp() : ServeRtu(); });
}

CLibmodbusPeer::~CLibmodbusPeer() {
    m_stop = true;
    // The thread uses the descriptors, the tables and the context until it ends, so the join
    // precedes every release. The null checks cover a start that threw halfway.
    if (m_thread.joinable()) m_thread.join();
    if (m_listenFd >= 0) close(m_listenFd);
    if (m_map) modbus_mapping_free(m_map);
    if (m_ctx) modbus_free(m_ctx);
}

void CLibmodbusPeer::ServeTcp() {
    // Entry 0 is the listening socket; connections follow from index 1.
    std::vector<pollfd> fds{{m_listenFd, POLLIN, 0}};
    while (!m_stop) {
        if (poll(fds.data(), fds.size(), kPollSliceMs) <= 0) continue;
        // Going backwards, an erase moves only entries already handled. With three entries, i is 2
        // and then 1.
        for (size_t i = fds.size(); i-- > 1;) {
            if (!fds[i].revents) continue;
            if (!Answer(fds[i].fd)) {
                close(fds[i].fd);
                fds.erase(fds.begin() + i);
            }
        }
        if (fds[0].revents & POLLIN) {
            int conn = accept(m_listenFd, nullptr, nullptr);
            if (conn >= 0) fds.push_back({conn, POLLIN, 0});
        }
    }
    for (size_t i = 1; i < fds.size(); ++i) close(fds[i].fd);
}

void CLibmodbusPeer::ServeRtu() {
    pollfd fd{m_pty->Master(), POLLIN, 0};
    while (!m_stop) {
        if (poll(&fd, 1, kPollSliceMs) > 0) Answer(m_pty->Master());
    }
}

bool CLibmodbusPeer::Answer(int fd) {
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    // Points the shared context at this connection, for the receive and the reply alike.
    modbus_set_socket(m_ctx, fd);
    int rc = modbus_receive(m_ctx, query);
    if (rc < 0) {
        // A bad RTU frame is dropped; a TCP error means the connection is gone.
        if (!m_tcp) modbus_flush(m_ctx);
        return !m_tcp;
    }
    // An RTU request for another unit gives 0 and gets no reply.
    if (rc == 0) return true;
    // Taken after the receive, so a slow request does not block Get and Set.
    std::lock_guard<std::mutex> lock(m_mapMutex);
    if (m_tcp) m_ids.push_back(static_cast<uint16_t>(query[0] << 8 | query[1]));
    // The request is consumed but not carried out: modbus_reply is what applies a write to the
    // tables.
    if (!m_answering) return true;
    if (m_tcp && m_corruptIds > 0) {
        --m_corruptIds;
        // The reply copies its identifier from the query, so identifier 0x0001 comes back as
        // 0x005B.
        query[1] ^= 0x5A;
    }
    modbus_reply(m_ctx, query, rc, m_map);
    return true;
}

std::vector<uint16_t> CLibmodbusPeer::ReceivedTransactionIds() {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    return m_ids;
}

uint16_t CLibmodbusPeer::Get(Table table, int address) {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    switch (table) {
        case Table::Coils: return m_map->tab_bits[address];
        case Table::DiscreteInputs: return m_map->tab_input_bits[address];
        case Table::InputRegisters: return m_map->tab_input_registers[address];
        case Table::HoldingRegisters: return m_map->tab_registers[address];
    }
    return 0;
}

void CLibmodbusPeer::Set(Table table, int address, uint16_t value) {
    std::lock_guard<std::mutex> lock(m_mapMutex);
    switch (table) {
        case Table::Coils: m_map->tab_bits[address] = value ? 1 : 0; break;
        case Table::DiscreteInputs: m_map->tab_input_bits[address] = value ? 1 : 0; break;
        case Table::InputRegisters: m_map->tab_input_registers[address] = value; break;
        case Table::HoldingRegisters: m_map->tab_registers[address] = value; break;
    }
}

}  // namespace plugin_test
