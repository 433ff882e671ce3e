/*
 * Serve accepts masters and gives each a thread with its own libmodbus context, while the register
 * map is shared. The destructor shuts down the listening socket and the connections to end the
 * blocking calls, then joins the threads and closes the descriptors last, so that no number is
 * reused while a thread still holds it.
 */
#include "threaded_reference_server.h"

#include <sys/socket.h>
#include <unistd.h>

ThreadedReferenceServer::ThreadedReferenceServer(int registers) : m_listener(registers) {}

ThreadedReferenceServer::~ThreadedReferenceServer() {
    if (Listening()) shutdown(m_listener.fd, SHUT_RDWR);
    std::lock_guard lock(m_threadsLock);
    for (const int fd : m_connections) shutdown(fd, SHUT_RDWR);
    for (std::thread& thread : m_threads) thread.join();
    for (const int fd : m_connections) close(fd);
}

void ThreadedReferenceServer::Serve() {
    for (;;) {
        const int fd = accept(m_listener.fd, nullptr, nullptr);
        if (fd < 0) return;
        std::lock_guard lock(m_threadsLock);
        m_connections.push_back(fd);
        m_threads.emplace_back([this, fd] { ServeConnection(fd); });
    }
}

void ThreadedReferenceServer::ServeConnection(int fd) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
    modbus_set_socket(ctx, fd);
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        const int length = modbus_receive(ctx, query);
        if (length > 0) {
            modbus_reply(ctx, query, length, m_listener.mapping);
        } else if (length < 0) {
            break;
        }
    }
    // This leaves the socket open; the destructor closes it from m_connections.
    modbus_free(ctx);
}
