/*
 * Turns bytes from OpenSSL's generator into hexadecimal text; a failed draw ends as an empty
 * string, never as partial text.
 */
#include "users/random_text.h"

#include <openssl/rand.h>

#include <climits>
#include <vector>

namespace velmora::www {

bool RandomBytes(unsigned char* out, std::size_t count) {
    // RAND_bytes takes an int, so a larger count is refused before the cast could change it.
    return count <= INT_MAX && RAND_bytes(out, static_cast<int>(count)) == 1;
}

std::string LowerHex(const unsigned char* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High half first: 0x2f gives "2f".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string RandomHex(std::size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    if (!RandomBytes(bytes.data(), bytes.size())) return {};
    return LowerHex(bytes.data(), bytes.size());
}

}  // namespace velmora::www
