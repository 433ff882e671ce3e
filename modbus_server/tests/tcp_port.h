#pragma once
// Starts the slavekit TCP server on a loopback port that was free a moment ago.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "slavekit/slavekit.h"

namespace slavekit_test {

inline uint16_t FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// The port the server listens on, or 0 when every try failed.
inline uint16_t StartTcpServerOnFreePort() {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const uint16_t port = FreeLoopbackPort();
        if (StartTCPServer(port) == 1) return port;
    }
    return 0;
}

}  // namespace slavekit_test
