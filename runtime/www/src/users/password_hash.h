#pragma once
// Passwords at rest: salted PBKDF2-HMAC-SHA256 hashes written as
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". A stored text without
// that form is a clear-text password of an older user file.
#include <string>
#include <string_view>

namespace velmora::www {

// A new hash with a fresh random salt; empty when no random salt could be made.
std::string HashPassword(std::string_view password);

enum class PasswordCheck { kWrong, kRight, kRightButClearText };

// Compares the password with a stored hash (or an older clear text). An empty
// stored text and an empty password never match.
PasswordCheck CheckPassword(std::string_view stored, std::string_view password);

bool IsPasswordHash(std::string_view stored);

}  // namespace velmora::www
