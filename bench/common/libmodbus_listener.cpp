/*
 * Fills the register map, lets the system pick a free loopback port and reads that port back with
 * getsockname. When listening fails the constructor returns early with port 0, and the destructor
 * still frees the context and the map.
 */
#include "libmodbus_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LibmodbusListener::LibmodbusListener(int registers) {
    mapping = modbus_mapping_new(0, 0, registers, 0);
    for (int i = 0; i < registers; ++i) mapping->tab_registers[i] = static_cast<uint16_t>(i);
    ctx = modbus_new_tcp("127.0.0.1", 0);
    fd = modbus_tcp_listen(ctx, 64);
    if (fd < 0) return;
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
}

LibmodbusListener::~LibmodbusListener() {
    if (fd >= 0) close(fd);
    modbus_free(ctx);
    modbus_mapping_free(mapping);
}
