#pragma once
// The two accounts that may download projects and change gateway settings:
// "admin" (user number 0) and the service account "super" (1). Their passwords
// live in the tool's profile (section Accounts) only as salted PBKDF2 hashes;
// there is no built-in password: an account without one cannot log in until
// one is set.
#include <optional>
#include <string>
#include <string_view>

namespace velmora::client {

inline constexpr const char* kAdminUser = "admin";
inline constexpr const char* kServiceUser = "super";
inline constexpr int kAdminUserNumber = 0;
inline constexpr int kServiceUserNumber = 1;

// The user number of an account name (exact letter case), none for others.
std::optional<int> AccountNumber(std::string_view user);
bool HasAccountPassword(std::string_view user);
// Stores a new salted hash; false for an unknown account or an empty password.
bool SetAccountPassword(std::string_view user, std::string_view password);
// The user number when the account exists and the password matches its hash.
std::optional<int> CheckLogin(std::string_view user, std::string_view password);

// Hash text "pbkdf2-sha256:<iterations>:<salt hex>:<hash hex>" of a password
// with a fresh random salt, and its check.
std::string HashPassword(std::string_view password);
bool PasswordMatches(std::string_view password, std::string_view hashText);

// Whether a login succeeded in this run of the tool, and whose; never stored.
class CLoginSession {
public:
    bool IsLoggedIn() const { return m_userNumber.has_value(); }
    int UserNumber() const { return m_userNumber.value_or(kAdminUserNumber); }
    void Record(int userNumber) { m_userNumber = userNumber; }

private:
    std::optional<int> m_userNumber;
};

}  // namespace velmora::client
