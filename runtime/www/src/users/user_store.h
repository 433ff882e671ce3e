#pragma once
// The web users in Users.dat: login with hashed passwords, and the changes an
// administrator makes. Every statement is fixed text; the user's fields reach
// SQL only as bound parameters.
#include <optional>
#include <string>

#include "common/time_text.h"
#include "database/sqlite_access.h"

namespace velmora::www {

// PURVIEW texts: administrators change users and upload plug-ins and data files.
inline constexpr const char* kPurviewAdministrator = "Administrator";
inline constexpr const char* kPurviewUser = "User";

// The built-in administrator: its password is set with the program option
// only, and the user methods neither change nor delete it.
inline constexpr const char* kBuiltInAdministrator = "admin";

inline constexpr std::size_t kMaxUserNameBytes = 64;
inline constexpr std::size_t kMaxPasswordBytes = 256;

struct UserFields {
    std::string name;
    std::string password;  // empty in a change: the password stays
    std::string purview;
};

class CUserStore {
public:
    explicit CUserStore(CSqliteAccess& database) : m_database(database) {}

    // Users.dat exists.
    bool Available() const;
    // The user when the password is right (its PassWord field emptied); records
    // the login date and time and turns an older clear-text password into a hash.
    std::optional<CUserRecord> Login(const std::string& name, const std::string& password,
                                     SystemTime now = std::chrono::system_clock::now());
    std::optional<CUserRecord> Find(const std::string& name);
    CUserList List();

    // False for invalid fields, a name already taken (add) or unknown (change,
    // delete), and a change that would leave no administrator.
    bool Add(const UserFields& user);
    bool Change(const UserFields& user);
    bool Remove(const std::string& name);
    // Creates the user as an administrator or makes an existing one an
    // administrator with the new password.
    bool SetAdministrator(const std::string& name, const std::string& password);

    static bool IsAdministrator(const CUserRecord& user) { return user.Purview == kPurviewAdministrator; }

private:
    CSqliteAccess& m_database;
};

}  // namespace velmora::www
