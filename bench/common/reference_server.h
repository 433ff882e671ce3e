#pragma once
// A libmodbus TCP server as its own examples build one: a select loop in one
// thread over the listening socket and every connected master.
#include <cstdint>
#include <thread>

#include "libmodbus_listener.h"

class ReferenceServer {
public:
    // Serves registers 0-9999, each holding its own address, on a free port.
    ReferenceServer();
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    bool Listening() const { return m_listener.fd >= 0; }
    uint16_t Port() const { return m_listener.port; }

private:
    void Serve();

    LibmodbusListener m_listener;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};
