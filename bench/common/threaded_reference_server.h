#pragma once
// A libmodbus TCP server with one thread per connection, each with its own
// context over one shared register map, as a plain threaded server is built.
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "libmodbus_listener.h"

class ThreadedReferenceServer {
public:
    // Serves `registers` holding registers, each holding its own address, on a
    // free loopback port.
    explicit ThreadedReferenceServer(int registers);
    ~ThreadedReferenceServer();
    ThreadedReferenceServer(const ThreadedReferenceServer&) = delete;
    ThreadedReferenceServer& operator=(const ThreadedReferenceServer&) = delete;

    bool Listening() const { return m_listener.fd >= 0; }
    uint16_t Port() const { return m_listener.port; }
    // Accepts masters until the listening socket is shut down (by the destructor).
    void Serve();

private:
    void ServeConnection(int fd);

    LibmodbusListener m_listener;
    std::mutex m_threadsLock;
    std::vector<int> m_connections;  // closed once their threads have ended
    std::vector<std::thread> m_threads;
};
