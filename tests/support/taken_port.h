/*
 * Occupies a loopback port from constructor to destructor, so that code under test finds it in
 * use; a test should check Taken before relying on that.
 */
#pragma once
// Another program listening on 127.0.0.1 at a port, for as long as the object lives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace velmora::testing {

class CTakenPort {
public:
    explicit CTakenPort(int port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // The chain stops at the first failure, for instance when the port is already bound; the
        // destructor still closes the socket.
        m_taken = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(m_fd, 1) == 0;
    }
    ~CTakenPort() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CTakenPort(const CTakenPort&) = delete;
    CTakenPort& operator=(const CTakenPort&) = delete;
    bool Taken() const { return m_taken; }

private:
    int m_fd;
    bool m_taken = false;
};

}  // namespace velmora::testing
