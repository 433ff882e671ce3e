#pragma once
// The new address the Ethernet page sends to a gateway.
#include <string_view>

namespace velmora::client {

enum class NewAddressCheck {
    kValid,
    kMissing,       // holds no "."
    kNotAddress,    // not four numbers 0-255
    kMulticast,     // first number 224-239
    kBroadcast,     // last number 255
};

NewAddressCheck CheckNewGatewayAddress(std::string_view address);

}  // namespace velmora::client
