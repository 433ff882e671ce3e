#pragma once
// The network settings a host takes: a unicast host address, a contiguous mask
// and a gateway inside the subnet (or none), written in plain decimal.
#include <optional>

#include "host/host_admin.h"

namespace velmora {

struct HostNetworkSettings {
    NetworkAddress address;  // octets in plain decimal; an empty gateway means none
    int prefixLength = 0;
};

// None for an address that is not a unicast host address of its subnet, a mask
// that is not contiguous, or a gateway outside the subnet or equal to the address.
std::optional<HostNetworkSettings> CheckHostNetworkAddress(const NetworkAddress& sent);

}  // namespace velmora
