#pragma once
// Dotted IPv4 texts as they arrive from outside.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// The address in host order, for exactly four decimal numbers 0..255 joined by ".".
std::optional<uint32_t> ParseDottedIPv4(std::string_view text);
// True for exactly four decimal numbers 0..255 joined by ".".
bool IsDottedIPv4(std::string_view text);
// The prefix length of a contiguous dotted mask ("255.255.255.0" gives 24), none otherwise.
std::optional<int> MaskPrefixLength(std::string_view mask);

}  // namespace velmora
