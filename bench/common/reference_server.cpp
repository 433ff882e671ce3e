/*
 * A background thread runs a select loop over the listening socket, a wake pipe and the connected
 * masters, and answers them one after another through a single libmodbus context. The constructor
 * starts the thread only when both the socket and the pipe exist. The destructor writes to the
 * pipe, joins the thread and only then closes the pipe ends.
 */
#include "reference_server.h"

#include <fcntl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace {

constexpr int kRegisters = 10000;

}  // namespace

ReferenceServer::ReferenceServer() : m_listener(kRegisters) {
    if (!Listening() || pipe2(m_wake, O_CLOEXEC) != 0) return;
    m_thread = std::thread([this] { Serve(); });
}

ReferenceServer::~ReferenceServer() {
    if (m_wake[1] >= 0) (void)!write(m_wake[1], "x", 1);
    if (m_thread.joinable()) m_thread.join();
    for (int fd : m_wake) {
        if (fd >= 0) close(fd);
    }
}

void ReferenceServer::Serve() {
    std::set<int> clients;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    const int listenFd = m_listener.fd;
    for (;;) {
        // select overwrites the set with the ready sockets, so it is built anew on each turn.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listenFd, &readable);
        FD_SET(m_wake[0], &readable);
        int highest = std::max(listenFd, m_wake[0]);
        for (int fd : clients) {
            FD_SET(fd, &readable);
            highest = std::max(highest, fd);
        }
        if (select(highest + 1, &readable, nullptr, nullptr, nullptr) < 0) break;
        if (FD_ISSET(m_wake[0], &readable)) break;
        if (FD_ISSET(listenFd, &readable)) {
            const int fd = accept(listenFd, nullptr, nullptr);
            // The new socket is not in `readable` yet, so its first request waits for the next
            // select.
            if (fd >= 0) clients.insert(fd);
        }
        for (auto it = clients.begin(); it != clients.end();) {
            if (!FD_ISSET(*it, &readable)) {
                ++it;
                continue;
            }
            // The shared context is pointed at the ready socket first, so that receive and reply
            // both act on this master.
            modbus_set_socket(m_listener.ctx, *it);
            const int length = modbus_receive(m_listener.ctx, query);
            if (length > 0) {
                modbus_reply(m_listener.ctx, query, length, m_listener.mapping);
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
