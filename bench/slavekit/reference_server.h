#pragma once
// A libmodbus TCP server as its own examples build one: a select loop in one
// thread over the listening socket and every connected master.
#include <modbus/modbus.h>

#include <atomic>
#include <cstdint>
#include <thread>

class ReferenceServer {
public:
    // Serves registers 0-9999, each holding its own address, on a free port.
    ReferenceServer();
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    bool Listening() const { return m_listenFd >= 0; }
    uint16_t Port() const { return m_port; }

private:
    void Serve();

    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_mapping = nullptr;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};
