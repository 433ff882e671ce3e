/*
 * Checks user fields and runs the login and the changes as SQL on the USERID table. Login reads
 * the rows of a name, tests the password against each and writes the login time back. Add, Change
 * and Remove put their conditions into the statement itself and read success from the number of
 * changed rows, so no other writer can slip in between a check and its write. SetAdministrator is
 * built from Change and Add.
 */
#include "users/user_store.h"

#include <algorithm>
#include <filesystem>

#include "common/text_convert.h"
#include "users/password_hash.h"

namespace velmora::www {
namespace {

bool IsValidName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxUserNameBytes && IsValidUtf8(name) &&
           std::none_of(name.begin(), name.end(), [](char c) {
               // Where char is signed, the bytes of a UTF-8 letter such as 0xC3 are negative and
               // would pass for control characters without this cast.
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7f;
           });
}

bool IsValidPassword(const std::string& password) {
    return !password.empty() && password.size() <= kMaxPasswordBytes;
}

bool IsValidPurview(const std::string& purview) {
    return purview == kPurviewAdministrator || purview == kPurviewUser;
}

// A hash to check against when no user has the name, so a wrong name costs as
// long as a wrong password.
const std::string& DecoyHash() {
    // Made once, at the first unknown name, and then reused.
    static const std::string hash = HashPassword("decoy");
    return hash;
}

}  // namespace

bool CUserStore::Available() const {
    // A path that cannot be examined counts as absent instead of throwing.
    std::error_code ignored;
    return std::filesystem::exists(m_database.UserPath(), ignored);
}

std::optional<CUserRecord> CUserStore::Login(const std::string& name, const std::string& password, SystemTime now) {
    CUserList rows;
    m_database.FindUsers(name, rows);
    if (rows.empty()) {
        // The result is dropped; only the time the check takes matters.
        CheckPassword(DecoyHash(), password);
        return std::nullopt;
    }
    for (CUserRecord& row : rows) {
        const PasswordCheck check = CheckPassword(row.PassWord, password);
        if (check == PasswordCheck::kWrong) continue;
        std::string stored = row.PassWord;
        if (check == PasswordCheck::kRightButClearText) {
            const std::string hash = HashPassword(password);
            // If no hash could be made, the login still succeeds and the stored text stays as it
            // is.
            if (!hash.empty()) stored = hash;
        }
        const std::string stamp = FormatFileTime(now);  // "date time"
        const std::size_t blank = stamp.find(' ');
        row.Date = stamp.substr(0, blank);
        row.Time = stamp.substr(blank + 1);
        // The old password in the condition keeps this write from undoing a password change made
        // since the row was read; no row matches then.
        m_database.ExecUserSql(
            "UPDATE USERID SET PASSWORD = ?, LOGINDATE = ?, LOGINTIME = ? WHERE USERNAME = ? AND PASSWORD = ?",
            {stored, row.Date, row.Time, row.UserName, row.PassWord});
        // Cleared only now, because the statement above needs the old value.
        row.PassWord.clear();
        return row;
    }
    return std::nullopt;
}

// Unlike Login, this leaves PassWord filled, so a caller that passes the record on has to clear
// it.
std::optional<CUserRecord> CUserStore::Find(const std::string& name) {
    CUserList rows;
    m_database.FindUsers(name, rows);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

CUserList CUserStore::List() {
    CUserList users;
    m_database.LoadUsers(users);
    return users;
}

bool CUserStore::Add(const UserFields& user) {
    if (!IsValidName(user.name) || !IsValidPassword(user.password) || !IsValidPurview(user.purview)) return false;
    const std::string hash = HashPassword(user.password);
    if (hash.empty()) return false;
    int changed = 0;
    m_database.ExecUserSql(
        "INSERT INTO USERID (USERNAME, PASSWORD, PURVIEW, LOGINDATE, LOGINTIME) SELECT ?1, ?2, ?3, '', '' "
        "WHERE NOT EXISTS (SELECT 1 FROM USERID WHERE USERNAME = ?1)",
        {user.name, hash, user.purview}, &changed);
    return changed > 0;
}

bool CUserStore::Change(const UserFields& user) {
    if (!IsValidName(user.name) || !IsValidPurview(user.purview)) return false;
    if (!user.password.empty() && !IsValidPassword(user.password)) return false;
    // A null hash makes coalesce in the statement keep the stored password.
    SqlParam hash = nullptr;
    if (!user.password.empty()) {
        const std::string text = HashPassword(user.password);
        if (text.empty()) return false;
        hash = text;
    }
    // An administrator stays one unless another administrator remains.
    int changed = 0;
    // The update passes if the new purview is administrator, the row is not one now, or more than
    // one exists. Making the only administrator a plain user fails all three (the count 1 is not
    // above 1), so no row changes and the answer is false.
    m_database.ExecUserSql(
        "UPDATE USERID SET PASSWORD = coalesce(?2, PASSWORD), PURVIEW = ?3 WHERE USERNAME = ?1 AND "
        "(?3 = ?4 OR PURVIEW <> ?4 OR (SELECT count(*) FROM USERID WHERE PURVIEW = ?4) > 1)",
        {user.name, hash, user.purview, kPurviewAdministrator}, &changed);
    return changed > 0;
}

bool CUserStore::Remove(const std::string& name) {
    if (!IsValidName(name)) return false;
    int changed = 0;
    m_database.ExecUserSql(
        "DELETE FROM USERID WHERE USERNAME = ?1 AND "
        "(PURVIEW <> ?2 OR (SELECT count(*) FROM USERID WHERE PURVIEW = ?2) > 1)",
        {name, kPurviewAdministrator}, &changed);
    return changed > 0;
}

bool CUserStore::SetAdministrator(const std::string& name, const std::string& password) {
    const UserFields user{name, password, kPurviewAdministrator};
    // Tested first because Change accepts an empty password as "keep the old one".
    if (!IsValidPassword(password)) return false;
    // Change finds no row for an unknown name, and then Add creates it.
    return Change(user) || Add(user);
}

}  // namespace velmora::www
