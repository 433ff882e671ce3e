/*
 * Checks the settings as numbers and writes them back from those numbers, so the result does not
 * depend on how the sender spelled the octets.
 */
#include "host/host_network_address.h"

#include <cstdint>
#include <string>

#include "common/ipv4_text.h"

namespace velmora {
namespace {

std::string PlainDecimal(uint32_t value) {
    return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 0xFF) + "." +
           std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

// Not "this network" (0/8), loopback (127/8), multicast or reserved (224/3).
bool IsUnicast(uint32_t value) {
    const uint32_t first = value >> 24;
    return first != 0 && first != 127 && first < 224;
}

// A unicast address that is neither the subnet's own address nor its broadcast
// (subnets of /31 and /32 have neither).
bool IsHostOf(uint32_t value, uint32_t mask, int prefix) {
    if (!IsUnicast(value)) return false;
    if (prefix >= 31) return true;
    const uint32_t host = value & ~mask;
    return host != 0 && host != ~mask;
}

}  // namespace

std::optional<HostNetworkSettings> CheckHostNetworkAddress(const NetworkAddress& sent) {
    const std::optional<uint32_t> ip = ParseDottedIPv4(sent.ip);
    const std::optional<uint32_t> mask = ParseDottedIPv4(sent.mask);
    const std::optional<int> prefix = MaskPrefixLength(sent.mask);
    // The three parsed values are tested before they are used. Prefix 0 is refused because it
    // would put every address into one subnet.
    if (!ip || !mask || !prefix || *prefix == 0 || !IsHostOf(*ip, *mask, *prefix)) return std::nullopt;
    HostNetworkSettings settings{{PlainDecimal(*ip), PlainDecimal(*mask), ""}, *prefix};
    if (sent.gateway.empty()) return settings;
    const std::optional<uint32_t> gateway = ParseDottedIPv4(sent.gateway);
    if (!gateway || *gateway == *ip || (*gateway & *mask) != (*ip & *mask) || !IsHostOf(*gateway, *mask, *prefix)) {
        return std::nullopt;
    }
    settings.address.gateway = PlainDecimal(*gateway);
    return settings;
}

}  // namespace velmora
