/*
 * Checks that no login works before a password is set, that stored passwords cannot be read back
 * from the profile, and that a damaged hash matches nothing. The first two tests go through
 * SetAccountPassword and CheckLogin, the last one only through HashPassword and PasswordMatches.
 */
#include "login/gateway_accounts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/profile_store.h"
#include "temp_config_home.h"

namespace velmora::client {
namespace {

TEST(GatewayAccounts, NoAccountLogsInBeforeItsPasswordIsSet) {
    velmora::testing::TempConfigHome home;
    for (const char* user : {kAdminUser, kServiceUser}) {
        EXPECT_FALSE(HasAccountPassword(user));
        // No password set is not the same as an empty password, so the empty attempt has to fail
        // too.
        EXPECT_FALSE(CheckLogin(user, ""));
        EXPECT_FALSE(CheckLogin(user, "admin"));
    }
    EXPECT_FALSE(SetAccountPassword(kAdminUser, ""));
    EXPECT_FALSE(SetAccountPassword("Admin", "pw"));
}

TEST(GatewayAccounts, PasswordsAreKeptAsSaltedHashesAndComparedExactly) {
    velmora::testing::TempConfigHome home;
    ASSERT_TRUE(SetAccountPassword(kAdminUser, "Secret 1"));
    ASSERT_TRUE(SetAccountPassword(kServiceUser, "Secret 1"));
    EXPECT_EQ(CheckLogin(kAdminUser, "Secret 1"), kAdminUserNumber);
    EXPECT_EQ(CheckLogin(kServiceUser, "Secret 1"), kServiceUserNumber);
    // Each pair breaks one thing: the case of the password, a trailing space, the case of the
    // user, an empty password, an unknown user.
    for (const auto& [user, password] : {std::pair{"admin", "secret 1"}, {"admin", "Secret 1 "}, {"Admin", "Secret 1"},
                                         {"super", ""}, {"guest", "Secret 1"}}) {
        EXPECT_FALSE(CheckLogin(user, password)) << user << "/" << password;
    }

    std::ifstream in(ProfileFilePath(kToolCompany, kToolApplication));
    std::stringstream profile;
    profile << in.rdbuf();
    // Both passwords contain "Secret", so one search of the whole profile covers both accounts.
    EXPECT_EQ(profile.str().find("Secret"), std::string::npos) << profile.str();
    const std::string admin = ReadRegString(kToolCompany, kToolApplication, "Accounts", kAdminUser, "");
    const std::string service = ReadRegString(kToolCompany, kToolApplication, "Accounts", kServiceUser, "");
    EXPECT_EQ(admin.rfind("pbkdf2-sha256:", 0), 0u) << admin;
    EXPECT_NE(admin, service) << "each hash has its own salt";
}

TEST(GatewayAccounts, DamagedHashTextsNeverMatch) {
    const std::string good = HashPassword("pw");
    ASSERT_TRUE(PasswordMatches("pw", good));
    std::string flipped = good;
    // Swapping between '0' and '1' changes the hash for certain and still leaves a valid digit, so
    // the comparison has to catch it, not the parser.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    // "pbkdf2-sha256:" is 14 characters long, so the search from 14 finds the colon after the
    // number field. The rest, starting with that colon, can then be put behind another number such
    // as 0.
    const std::string saltAndHash = good.substr(good.find(':', 14));
    const std::vector<std::string> damaged = {
        "", "pw", flipped, good.substr(0, good.size() - 2), "md5:1:00:00", "pbkdf2-sha256:0" + saltAndHash,
        "pbkdf2-sha256:99999999999" + saltAndHash, good + ":extra", "pbkdf2-sha256:1:zz:" + good.substr(good.rfind(':') + 1)};
    for (const std::string& text : damaged) {
        EXPECT_FALSE(PasswordMatches("pw", text)) << text;
    }
}

}  // namespace
}  // namespace velmora::client
