/*
 * Classifies the text of a new gateway address; the tests run in order and the first that applies
 * decides the answer.
 */
#include "settings/network_address_check.h"

#include "common/ipv4_text.h"

namespace velmora::client {

NewAddressCheck CheckNewGatewayAddress(std::string_view address) {
    if (address.find('.') == std::string_view::npos) return NewAddressCheck::kMissing;
    const std::optional<uint32_t> value = ParseDottedIPv4(address);
    if (!value) return NewAddressCheck::kNotAddress;
    const uint32_t first = *value >> 24;
    if (first >= 224 && first <= 239) return NewAddressCheck::kMulticast;
    if ((*value & 0xFF) == 255) return NewAddressCheck::kBroadcast;
    return NewAddressCheck::kValid;
}

}  // namespace velmora::client
