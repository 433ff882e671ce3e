#pragma once
// Base64 with the RFC 4648 alphabet, "=" padding and no line breaks.
#include <string>
#include <string_view>

namespace velmora::www {

std::string Base64Encode(std::string_view bytes);

}  // namespace velmora::www
