/*
 * Makes and checks the stored form of a password. HashPassword derives a hash from the password
 * and a new salt and writes the iteration count and the salt beside it. CheckPassword parses these
 * back, repeats the derivation with them and compares the results. As each text carries its own
 * count, kIterations can change without making older hashes useless, provided their counts stay
 * within the bounds ParseHash accepts.
 */
#include "users/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>
#include <vector>

#include "users/random_text.h"

namespace velmora::www {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256$";
// A login costs some 50 ms on a small gateway CPU.
constexpr int kIterations = 100000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Bounds for stored hashes, so a crafted file cannot make a login run for minutes.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 5000000;

// Takes two digits at a time: "0aff" gives 10 and 255. The test of end refuses "1g", where
// from_chars stops after the first digit without an error. On failure bytes may be partly filled.
bool FromHex(std::string_view text, std::vector<unsigned char>& bytes) {
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (error != std::errc() || end != text.data() + i + 2) return false;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

bool Derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations,
            std::vector<unsigned char>& hash) {
    // The size of hash sets how many bytes are derived, so the caller must size it beforehand.
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(hash.size()),
                             hash.data()) == 1;
}

struct StoredHash {
    int iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
};

bool ParseHash(std::string_view stored, StoredHash& out) {
    if (!IsPasswordHash(stored)) return false;
    stored.remove_prefix(kScheme.size());
    const std::size_t first = stored.find('$');
    // Without a first "$" the second is npos too, so one test covers both.
    const std::size_t second = first == std::string_view::npos ? first : stored.find('$', first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view count = stored.substr(0, first);
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), out.iterations);
    // The whole count must be digits, and the hash exactly kHashBytes long, because CheckPassword
    // compares that many bytes without looking at the size again.
    return error == std::errc() && end == count.data() + count.size() && out.iterations >= kMinIterations &&
           out.iterations <= kMaxIterations && FromHex(stored.substr(first + 1, second - first - 1), out.salt) &&
           FromHex(stored.substr(second + 1), out.hash) && out.hash.size() == kHashBytes;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ; both buffers must hold size bytes.
bool SameBytes(const void* a, const void* b, std::size_t size) { return CRYPTO_memcmp(a, b, size) == 0; }

}  // namespace

bool IsPasswordHash(std::string_view stored) { return stored.substr(0, kScheme.size()) == kScheme; }

std::string HashPassword(std::string_view password) {
    std::vector<unsigned char> salt(kSaltBytes);
    std::vector<unsigned char> hash(kHashBytes);
    // Callers must treat the empty text as a failure; if stored, it would match no password.
    if (!RandomBytes(salt.data(), salt.size()) || !Derive(password, salt, kIterations, hash)) return {};
    return std::string(kScheme) + std::to_string(kIterations) + "$" + LowerHex(salt.data(), salt.size()) + "$" +
           LowerHex(hash.data(), hash.size());
}

PasswordCheck CheckPassword(std::string_view stored, std::string_view password) {
    if (stored.empty() || password.empty()) return PasswordCheck::kWrong;
    if (!IsPasswordHash(stored)) {
        // The sizes are compared first, since SameBytes reads equally far into both texts.
        const bool same = stored.size() == password.size() && SameBytes(stored.data(), password.data(), stored.size());
        return same ? PasswordCheck::kRightButClearText : PasswordCheck::kWrong;
    }
    StoredHash expected;
    // A text with the scheme's prefix but a malformed rest is wrong, and is not compared as clear
    // text.
    if (!ParseHash(stored, expected)) return PasswordCheck::kWrong;
    std::vector<unsigned char> hash(kHashBytes);
    if (!Derive(password, expected.salt, expected.iterations, hash)) return PasswordCheck::kWrong;
    return SameBytes(hash.data(), expected.hash.data(), kHashBytes) ? PasswordCheck::kRight : PasswordCheck::kWrong;
}

}  // namespace velmora::www
