#pragma once
// Base64 decoding of configuration files as gateways send them.
#include <string>
#include <string_view>

namespace velmora::client {

// RFC 4648 alphabet. Line breaks are skipped; decoding stops at the first "="
// or the first other character outside the alphabet (a blank); a final group of two or three
// characters gives one or two bytes, a single final character none.
std::string Base64DecodeLenient(std::string_view text);

}  // namespace velmora::client
