#pragma once
// Random bytes from OpenSSL's generator, for salts, session tokens and passwords.
#include <cstddef>
#include <string>

namespace velmora::www {

// False when the generator could not deliver.
bool RandomBytes(unsigned char* out, std::size_t count);
// Lower-case hexadecimal of the bytes.
std::string LowerHex(const unsigned char* bytes, std::size_t count);
// Lower-case hexadecimal of that many random bytes; empty on failure.
std::string RandomHex(std::size_t byteCount);

}  // namespace velmora::www
