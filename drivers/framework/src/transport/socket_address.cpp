/*
 * Turns a channel's address text and port into a socket address, with no name lookup, so a host
 * name gives nothing.
 */
#include "transport/socket_address.h"

#include <arpa/inet.h>

namespace velmora::drivers {

std::optional<sockaddr_in> PeerAddress(const NetworkSettings& settings) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(settings.port);
    if (::inet_pton(AF_INET, settings.address.c_str(), &address.sin_addr) != 1) return std::nullopt;
    return address;
}

}  // namespace velmora::drivers
