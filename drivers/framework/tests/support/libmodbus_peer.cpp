/*
 * Runs libmodbus servers on a background thread so a test can drive a real peer from its own
 * thread. Start prepares a context and hands a loop to Run; the loop polls its descriptors and
 * lets ServeOne receive and answer each request. The register tables are shared between that
 * thread and the test's accessors under one mutex. The thread must be joined before the context or
 * tables are freed, so each derived destructor calls Stop first.
 */
#include "support/libmodbus_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace velmora::drivers::testing {
namespace {

constexpr int kEntries = 1000;
// Poll time-out, which bounds how long an idle loop takes to notice a stop request.
constexpr int kPollMs = 20;

}  // namespace

CLibmodbusPeer::CLibmodbusPeer()
    : m_mapping(modbus_mapping_new_start_address(0, kEntries, 0, kEntries, 0, kEntries, 0, kEntries)) {
    for (int i = 0; i < kEntries; ++i) {
        m_mapping->tab_registers[i] = static_cast<uint16_t>(i);
        m_mapping->tab_input_registers[i] = static_cast<uint16_t>(i);
    }
}

CLibmodbusPeer::~CLibmodbusPeer() {
    // Does nothing more if a derived destructor has already joined the thread.
    Stop();
    modbus_mapping_free(m_mapping);
}

uint16_t CLibmodbusPeer::Holding(uint16_t address) {
    std::lock_guard lock(m_mutex);
    return m_mapping->tab_registers[address];
}

void CLibmodbusPeer::SetHolding(uint16_t address, uint16_t value) {
    std::lock_guard lock(m_mutex);
    m_mapping->tab_registers[address] = value;
}

bool CLibmodbusPeer::Coil(uint16_t address) {
    std::lock_guard lock(m_mutex);
    return m_mapping->tab_bits[address] != 0;
}

void CLibmodbusPeer::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    // Cleared only after the join, so the old loop cannot miss the request and a later Run starts
    // with the flag down.
    m_stop = false;
}

void CLibmodbusPeer::Run(void (CLibmodbusPeer::*loop)()) { m_thread = std::thread(loop, this); }

bool CLibmodbusPeer::ServeOne(modbus_t* context) {
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    const int length = modbus_receive(context, query);
    // A time-out or a bad checksum spoils one request only, so the connection stays; other errors
    // report it as gone.
    if (length < 0) return errno == ETIMEDOUT || errno == EMBBADCRC;
    if (length == 0 || m_silent) return true;
    // Taken after the receive, so waiting for bytes does not block the test's register access.
    std::lock_guard lock(m_mutex);
    modbus_reply(context, query, length, m_mapping);
    return true;
}

int ListenOnLoopback(modbus_t* context, uint16_t& port) {
    modbus_set_indication_timeout(context, 1, 0);
    const int listener = modbus_tcp_listen(context, 4);
    if (listener < 0) return -1;
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
    // Reads back the port really bound, which matters when 0 was requested; the value arrives in
    // network byte order.
    port = ntohs(bound.sin_port);
    return listener;
}

CLibmodbusTcpServer::~CLibmodbusTcpServer() {
    Stop();
    if (m_listener >= 0) ::close(m_listener);
    if (m_context) modbus_free(m_context);
}

bool CLibmodbusTcpServer::Start(uint16_t port) {
    m_context = modbus_new_tcp("127.0.0.1", port);
    if (!m_context) return false;
    m_listener = ListenOnLoopback(m_context, m_port);
    if (m_listener < 0) return false;
    Run(static_cast<void (CLibmodbusPeer::*)()>(&CLibmodbusTcpServer::Loop));
    return true;
}

void CLibmodbusTcpServer::Loop() {
    std::vector<int> clients;
    while (!Stopping()) {
        // Rebuilt on each pass because clients come and go; the listener stays at index 0.
        std::vector<pollfd> entries{{m_listener, POLLIN, 0}};
        for (int fd : clients) entries.push_back({fd, POLLIN, 0});
        if (::poll(entries.data(), entries.size(), kPollMs) <= 0) continue;
        if (entries[0].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) clients.push_back(client);
        }
        // Walks the snapshot, not the client list, so erasing a client is harmless and a newly
        // accepted one waits for the next pass.
        for (size_t i = 1; i < entries.size(); ++i) {
            if (!entries[i].revents) continue;
            // One context serves all clients in turn; switching its socket sends the reply to the
            // one that asked.
            modbus_set_socket(m_context, entries[i].fd);
            if (ServeOne(m_context)) continue;
            ::close(entries[i].fd);
            std::erase(clients, entries[i].fd);
        }
    }
    for (int fd : clients) ::close(fd);
}

CLibmodbusRtuServer::~CLibmodbusRtuServer() {
    Stop();
    if (m_context) modbus_free(m_context);
}

bool CLibmodbusRtuServer::Start(int masterFd) {
    m_master = masterFd;
    // The device name only satisfies the constructor: the context is never connected, and the pty
    // master is set as its socket below.
    m_context = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    if (!m_context) return false;
    modbus_set_slave(m_context, 1);
    modbus_set_indication_timeout(m_context, 0, 500000);
    modbus_set_socket(m_context, m_master);
    Run(static_cast<void (CLibmodbusPeer::*)()>(&CLibmodbusRtuServer::Loop));
    return true;
}

void CLibmodbusRtuServer::Loop() {
    while (!Stopping()) {
        pollfd entry{m_master, POLLIN, 0};
        if (::poll(&entry, 1, kPollMs) <= 0) continue;
        // A hang-up makes poll return at once without input, so the sleep keeps the loop from
        // spinning.
        if (!(entry.revents & POLLIN)) {
            ::usleep(kPollMs * 1000);
            continue;
        }
        // The result is ignored because a serial line has no client connection to drop.
        ServeOne(m_context);
    }
}

}  // namespace velmora::drivers::testing
