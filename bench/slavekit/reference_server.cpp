/*
 * Answers Modbus TCP requests from one register table in one background thread, with select
 * waiting on the listening socket, a wake pipe and the connected clients. The constructor prepares
 * the table, the context and the socket before the thread starts, and the destructor wakes and
 * joins the thread before it releases them. Requests are answered one after another, so a single
 * context is enough: it is pointed at each ready socket in turn.
 */
#include "reference_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr int kRegisters = 10000;

}  // namespace

ReferenceServer::ReferenceServer() {
    m_mapping = modbus_mapping_new(0, 0, kRegisters, 0);
    for (int i = 0; i < kRegisters; ++i) m_mapping->tab_registers[i] = static_cast<uint16_t>(i);
    // Port 0 lets the kernel choose a free port, which is why getsockname has to read the number
    // back after listening.
    m_ctx = modbus_new_tcp("127.0.0.1", 0);
    m_listenFd = modbus_tcp_listen(m_ctx, 64);
    if (m_listenFd < 0) return;
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    if (pipe2(m_wake, O_CLOEXEC) != 0) return;
    m_thread = std::thread([this] { Serve(); });
}

ReferenceServer::~ReferenceServer() {
    // Serve waits in select without a timeout, so a byte in the pipe is what ends the wait. The
    // join comes before the closing and freeing below because the thread uses all of it.
    if (m_wake[1] >= 0) (void)!write(m_wake[1], "x", 1);
    if (m_thread.joinable()) m_thread.join();
    for (int fd : m_wake) {
        if (fd >= 0) close(fd);
    }
    if (m_listenFd >= 0) close(m_listenFd);
    modbus_free(m_ctx);
    modbus_mapping_free(m_mapping);
}

void ReferenceServer::Serve() {
    std::set<int> clients;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        // select overwrites the set with the ready descriptors, so it is filled anew on each pass.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_listenFd, &readable);
        FD_SET(m_wake[0], &readable);
        int highest = std::max(m_listenFd, m_wake[0]);
        for (int fd : clients) {
            FD_SET(fd, &readable);
            highest = std::max(highest, fd);
        }
        if (select(highest + 1, &readable, nullptr, nullptr, nullptr) < 0) break;
        if (FD_ISSET(m_wake[0], &readable)) break;
        if (FD_ISSET(m_listenFd, &readable)) {
            const int fd = accept(m_listenFd, nullptr, nullptr);
            if (fd >= 0) clients.insert(fd);
        }
        // A client accepted just above has no bit in this pass's set, so its first request is read
        // in the next one.
        for (auto it = clients.begin(); it != clients.end();) {
            if (!FD_ISSET(*it, &readable)) {
                ++it;
                continue;
            }
            modbus_set_socket(m_ctx, *it);
            const int length = modbus_receive(m_ctx, query);
            if (length > 0) {
                modbus_reply(m_ctx, query, length, m_mapping);
                ++it;
            } else if (length == 0) {
                ++it;  // a request for another unit
            } else {
                close(*it);
                it = clients.erase(it);
            }
        }
    }
    for (int fd : clients) close(fd);
}
