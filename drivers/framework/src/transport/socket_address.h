#pragma once
#include <netinet/in.h>

#include <optional>

#include "framework/transport.h"

namespace velmora::drivers {

// The IPv4 peer of a network channel; empty for an address that is not dotted IPv4.
std::optional<sockaddr_in> PeerAddress(const NetworkSettings& settings);

}  // namespace velmora::drivers
