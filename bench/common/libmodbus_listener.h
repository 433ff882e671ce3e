#pragma once
// What both reference servers start from: a libmodbus TCP context listening on
// a free loopback port, and a map of holding registers each holding its own
// address.
#include <modbus/modbus.h>

#include <cstdint>

struct LibmodbusListener {
    explicit LibmodbusListener(int registers);
    ~LibmodbusListener();
    LibmodbusListener(const LibmodbusListener&) = delete;
    LibmodbusListener& operator=(const LibmodbusListener&) = delete;

    modbus_t* ctx = nullptr;
    modbus_mapping_t* mapping = nullptr;
    int fd = -1;  // listening socket, -1 when listening failed
    uint16_t port = 0;
};
