#include "framework/address_text.h"

namespace velmora::drivers {

int64_t CAddressText::ToNumber() const { return 0; }

std::optional<TagAddress> CAddressText::ToTagAddress(AddressGrammar) const { return std::nullopt; }

}  // namespace velmora::drivers
