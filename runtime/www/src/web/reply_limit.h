#pragma once
// The most bytes one SOAP reply may hold. A reply that would grow past it is
// not built on: CReplyTooLarge ends the method, and the request is answered
// with a SOAP fault instead.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace velmora::www {

inline constexpr std::size_t kDefaultMaxReplyBytes = 16u << 20;

class CReplyTooLarge : public std::length_error {
public:
    explicit CReplyTooLarge(std::size_t limit)
        : std::length_error("The reply would be larger than " + std::to_string(limit) + " bytes.") {}
};

}  // namespace velmora::www
