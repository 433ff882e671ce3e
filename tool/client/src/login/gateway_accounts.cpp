/*
 * Keeps login passwords as salted hashes in the tool's profile and checks logins against them.
 * SetAccountPassword has HashPassword make a text of scheme, iteration count, salt and hash, and
 * stores it under the user name. CheckLogin reads that text back, and PasswordMatches derives a
 * hash with the stored salt and count to compare the two. Both ways use Derive, so equal inputs
 * give equal hashes.
 */
#include "login/gateway_accounts.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <vector>

#include "common/profile_store.h"

namespace velmora::client {
namespace {

constexpr const char* kAccountsSection = "Accounts";
constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kIterations = 100000;
// Bounds the count read from a stored text, since a huge number would keep a login computing for
// very long.
constexpr int kMaxIterations = 10000000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string Hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<std::vector<unsigned char>> FromHex(std::string_view text) {
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The end check matters because from_chars accepts a partial match: "3g" would otherwise
        // pass as 3.
        const auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, bytes[i], 16);
        if (error != std::errc() || end != text.data() + 2 * i + 2) return std::nullopt;
    }
    return bytes;
}

bool Derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations,
            std::array<unsigned char, kHashBytes>& hash) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(hash.size()),
                             hash.data()) == 1;
}

std::string StoredHash(std::string_view user) {
    // An account without an entry gives an empty text, which HasAccountPassword reports as no
    // password.
    return ReadRegString(kToolCompany, kToolApplication, kAccountsSection, user, "");
}

}  // namespace

std::optional<int> AccountNumber(std::string_view user) {
    if (user == kAdminUser) return kAdminUserNumber;
    if (user == kServiceUser) return kServiceUserNumber;
    return std::nullopt;
}

bool HasAccountPassword(std::string_view user) { return AccountNumber(user) && !StoredHash(user).empty(); }

bool SetAccountPassword(std::string_view user, std::string_view password) {
    if (!AccountNumber(user) || password.empty()) return false;
    const std::string hash = HashPassword(password);
    // The hash is complete before anything is written, so a failure in HashPassword leaves the
    // stored entry as it was.
    return !hash.empty() && WriteRegString(kToolCompany, kToolApplication, kAccountsSection, user, hash) == 1;
}

std::optional<int> CheckLogin(std::string_view user, std::string_view password) {
    const std::optional<int> number = AccountNumber(user);
    // With no stored hash the text is empty and PasswordMatches refuses it, so even an empty
    // password fails.
    if (!number || !PasswordMatches(password, StoredHash(user))) return std::nullopt;
    return number;
}

std::string HashPassword(std::string_view password) {
    std::vector<unsigned char> salt(kSaltBytes);
    std::array<unsigned char, kHashBytes> hash{};
    // The salt is new on every call, so hashing the same password twice gives different texts.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 || !Derive(password, salt, kIterations, hash)) {
        return {};
    }
    return std::string(kScheme) + ":" + std::to_string(kIterations) + ":" + Hex(salt.data(), salt.size()) + ":" +
           Hex(hash.data(), hash.size());
}

bool PasswordMatches(std::string_view password, std::string_view hashText) {
    std::array<std::string_view, 4> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t colon = hashText.find(':');
        // Exactly three colons are required: the first three fields must end at one and the last
        // must not. "a:b:c" fails at the third field, "a:b:c:d:e" at the fourth.
        if ((colon == std::string_view::npos) != (i == fields.size() - 1)) return false;
        fields[i] = hashText.substr(0, colon);
        hashText.remove_prefix(colon == std::string_view::npos ? hashText.size() : colon + 1);
    }
    // The count comes from the text, not from kIterations, so stored hashes still match if that
    // constant changes.
    int iterations = 0;
    const auto [end, error] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), iterations);
    if (fields[0] != kScheme || error != std::errc() || end != fields[1].data() + fields[1].size() ||
        iterations < 1 || iterations > kMaxIterations) {
        return false;
    }
    const auto salt = FromHex(fields[2]);
    const auto expected = FromHex(fields[3]);
    std::array<unsigned char, kHashBytes> hash{};
    // The length must be checked here, because the comparison below reads 32 bytes from both
    // sides.
    if (!salt || !expected || expected->size() != hash.size() || !Derive(password, *salt, iterations, hash)) {
        return false;
    }
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing doesn't show how much
    // of the hash matched.
    return CRYPTO_memcmp(hash.data(), expected->data(), hash.size()) == 0;
}

}  // namespace velmora::client
