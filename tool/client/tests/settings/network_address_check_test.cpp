/*
 * Compares the verdict of CheckNewGatewayAddress with a table of address texts, one row for each
 * case.
 */
#include "settings/network_address_check.h"

#include <gtest/gtest.h>

namespace velmora::client {
namespace {

TEST(NetworkAddressCheck, FourOctetsThatAreNeitherMulticastNorBroadcast) {
    const std::pair<const char*, NewAddressCheck> cases[] = {
        {"192.168.1.89", NewAddressCheck::kValid},       {"223.255.255.254", NewAddressCheck::kValid},
        {"240.0.0.1", NewAddressCheck::kValid},          {"", NewAddressCheck::kMissing},
        {"192168188", NewAddressCheck::kMissing},        {"300.1.1.1", NewAddressCheck::kNotAddress},
        {"10.1.1", NewAddressCheck::kNotAddress},        {"10.1.1.1 ", NewAddressCheck::kNotAddress},
        {"10.1.1.1;reboot", NewAddressCheck::kNotAddress}, {"224.0.0.1", NewAddressCheck::kMulticast},
        {"239.255.255.250", NewAddressCheck::kMulticast}, {"192.168.1.255", NewAddressCheck::kBroadcast},
        {"255.255.255.255", NewAddressCheck::kBroadcast},
    };
    for (const auto& [address, check] : cases) EXPECT_EQ(CheckNewGatewayAddress(address), check) << address;
}

}  // namespace
}  // namespace velmora::client
