// Web users: hashed passwords, session tokens, the user database and the user
// methods over real HTTP with a keyed Users.dat.
#include <map>
#include <vector>

#include "support/sqlcipher_tool.h"
#include "users/password_hash.h"
#include "users_fixture.h"

namespace velmora::www::test {
namespace {

TEST(PasswordHash, SaltedHashesAndOlderClearTexts) {
    const std::string first = HashPassword("s3cret");
    const std::string second = HashPassword("s3cret");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with".
    EXPECT_EQ(first.rfind("pbkdf2-sha256$", 0), 0u) << first;
    EXPECT_NE(first, second) << "every hash has its own salt";
    EXPECT_EQ(first.find("s3cret"), std::string::npos);
    // A stored text without the hash prefix is compared as clear text, and a match is reported
    // apart from kRight so that the caller can tell the row still needs hashing. An empty stored
    // password refuses even an empty given one. A text with the prefix but an unreadable count is
    // simply wrong.
    const struct {
        std::string stored;
        std::string given;
        PasswordCheck check;
    } cases[] = {
        {first, "s3cret", PasswordCheck::kRight},
        {second, "s3cret", PasswordCheck::kRight},
        {first, "S3cret", PasswordCheck::kWrong},
        {first, "", PasswordCheck::kWrong},
        {"s3cret", "s3cret", PasswordCheck::kRightButClearText},
        {"s3cret", "s3cre", PasswordCheck::kWrong},
        {"", "", PasswordCheck::kWrong},
        {"pbkdf2-sha256$x$00$00", "x", PasswordCheck::kWrong},
        // A crafted iteration count outside the bounds is refused, not run.
        {"pbkdf2-sha256$999999999$" + std::string(32, '0') + "$" + std::string(64, '0'), "x", PasswordCheck::kWrong},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPassword(c.stored, c.given), c.check) << c.stored << " / " << c.given;
}

TEST(SessionTable, TokensAreLongRandomAndExpireWhenIdle) {
    auto now = std::chrono::steady_clock::time_point();
    // The clock lambda holds now by reference, so adding to the variable moves the table's time.
    CSessionTable table(std::chrono::seconds(10), [&] { return now; });
    const std::string first = table.Open("root");
    const std::string second = table.Open("root");
    EXPECT_EQ(first.size(), 64u);
    EXPECT_NE(first, second);
    // With a limit of 10 s, the first token is used at 9 s and again at 18 s, so its idle time
    // never exceeds 9 s. The second is never used after opening and has been idle for 18 s at the
    // same moment.
    now += std::chrono::seconds(9);
    EXPECT_EQ(table.Touch(first), "root") << "a use restarts the idle time";
    now += std::chrono::seconds(9);
    EXPECT_EQ(table.Touch(first), "root");
    EXPECT_EQ(table.Touch(second), std::nullopt) << "idle for 18 s";
    // A user's name is not accepted in place of a token, even while that user has a session open.
    EXPECT_EQ(table.Touch("root"), std::nullopt);
    table.CloseUser("root");
    EXPECT_EQ(table.Touch(first), std::nullopt);
}

TEST(SessionTable, TheOldestSessionGivesWayAtTheCap) {
    auto now = std::chrono::steady_clock::time_point();
    // The long limit keeps idle expiry out of the result, which holds as long as kMaxSessions
    // stays below 3600, because the loop advances one second per session.
    CSessionTable table(std::chrono::hours(1), [&] { return now; });
    const std::string oldest = table.Open("u0");
    std::string newest;
    // The loop opens kMaxSessions more sessions on top of the first, one too many in total. Each
    // has its own user, so the cap per user plays no part.
    for (std::size_t i = 1; i <= CSessionTable::kMaxSessions; ++i) {
        // Distinct opening times make it definite which session is the oldest.
        now += std::chrono::seconds(1);
        std::string user = "u";
        user += std::to_string(i);
        newest = table.Open(user);
    }
    EXPECT_EQ(table.Touch(oldest), std::nullopt);
    EXPECT_TRUE(table.Touch(newest).has_value());
}

TEST(SessionTable, OneUsersLoginsEvictOnlyItsOwnSessions) {
    auto now = std::chrono::steady_clock::time_point();
    CSessionTable table(std::chrono::hours(1), [&] { return now; });
    const std::string other = table.Open("root");
    std::vector<std::string> own;
    // Without a cap per user, these logins and root's one would overfill the table, and root's
    // session, being the oldest, would be the one to go.
    for (std::size_t i = 0; i < CSessionTable::kMaxSessions; ++i) {
        now += std::chrono::seconds(1);
        own.push_back(table.Open("op"));
    }
    EXPECT_EQ(table.Touch(other), "root");
    const std::size_t kept = CSessionTable::kDefaultMaxSessionsPerUser;
    // The surviving sessions are the last ones opened. If ten were opened and four kept, for
    // example, index 10 - 4 - 1 = 5 would be the newest one evicted and 6 to 9 would still live.
    EXPECT_EQ(table.Touch(own[own.size() - kept - 1]), std::nullopt) << "beyond the cap the oldest of op's goes";
    for (std::size_t i = own.size() - kept; i < own.size(); ++i) EXPECT_EQ(table.Touch(own[i]), "op") << i;

    // The second argument names the one session to spare; the user's others are closed.
    table.CloseUser("op", own.back());
    EXPECT_EQ(table.Touch(own.back()), "op") << "the kept session stays";
    EXPECT_EQ(table.Touch(own[own.size() - 2]), std::nullopt);
}

using UserStoreTest = WwwUsersTest;

TEST_F(UserStoreTest, FieldsAreCheckedAndNamesTakenOnce) {
    const struct {
        UserFields user;
        bool added;
    } cases[] = {
        {{"o'neil", "pw", kPurviewUser}, true},
        {{"x'); DROP TABLE USERID; --", "pw", kPurviewUser}, true},
        {{"op", "other", kPurviewUser}, false},
        {{"", "pw", kPurviewUser}, false},
        {{"new", "", kPurviewUser}, false},
        {{"new", "pw", "admin"}, false},
        {{"tab\tname", "pw", kPurviewUser}, false},
        {{std::string(kMaxUserNameBytes + 1, 'n'), "pw", kPurviewUser}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(m_users->Add(c.user), c.added) << c.user.name;
    // The two users from SetUp and the two accepted cases make four; a refused Add must leave no
    // row behind.
    EXPECT_EQ(m_users->List().size(), 4u);
    // The table still exists and the name is found unchanged, so the quote and the SQL words were
    // handled as data.
    EXPECT_TRUE(m_users->Find("x'); DROP TABLE USERID; --").has_value());
}

TEST_F(UserStoreTest, PasswordsAreStoredHashedAndAClearTextRowIsRehashedAtLogin) {
    // Writing the row directly goes round Add, which would have hashed the password, and so
    // imitates a row that still holds clear text.
    ASSERT_EQ(1, m_database->ExecUserSql("INSERT INTO USERID VALUES (?, ?, ?, ?, ?)",
                                         {"old", "plain-pw", kPurviewUser, "", ""}));
    // A failed attempt comes first, so the rehash seen below has to come from the login with the
    // right password.
    EXPECT_FALSE(m_users->Login("old", "PLAIN-PW"));
    const std::optional<CUserRecord> user = m_users->Login("old", "plain-pw");
    ASSERT_TRUE(user);
    // The record handed out has its password blanked, so callers get neither the clear text nor
    // the hash.
    EXPECT_EQ(user->PassWord, "");
    // The row was inserted with its last two columns empty, so a filled Date comes from the login.
    EXPECT_FALSE(user->Date.empty());
    // The file is read with a separate tool because the store's own results hide the password
    // column, and this check is about what is on disk.
    const std::string stored = testing::RunSqlcipherTool(m_folder / "Users.dat", kUsersKey,
                                                         "SELECT USERNAME, PASSWORD FROM USERID;")
                                   .out;
    EXPECT_EQ(stored.find("plain-pw"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("root-pw"), std::string::npos) << stored;
    // The tool separates columns with a bar, so this pins the new hash to the row of "old" and not
    // to another user's.
    EXPECT_NE(stored.find("old|pbkdf2-sha256$"), std::string::npos) << stored;
    EXPECT_TRUE(m_users->Login("old", "plain-pw")) << "the hash takes the same password";
}

TEST_F(UserStoreTest, TheLastAdministratorStays) {
    // Here root is the sole administrator, so deleting and demoting it are both refused, while a
    // new password with the same rights is accepted.
    EXPECT_FALSE(m_users->Remove("root"));
    EXPECT_FALSE(m_users->Change({"root", "", kPurviewUser}));
    EXPECT_TRUE(m_users->Change({"root", "new-pw", kPurviewAdministrator}));
    EXPECT_TRUE(m_users->Login("root", "new-pw"));
    ASSERT_TRUE(m_users->Change({"op", "", kPurviewAdministrator}));
    EXPECT_TRUE(m_users->Login("op", "op-pw")) << "an empty password in a change keeps the password";
    // Now that op is an administrator too, root may go. That leaves op as the last one, so the
    // same call for op fails on the next line.
    EXPECT_TRUE(m_users->Remove("root"));
    EXPECT_FALSE(m_users->Remove("op"));
    EXPECT_FALSE(m_users->Remove("nobody"));
}

TEST_F(WwwUsersTest, LoginSetsARandomHttpOnlySessionCookieAndNoPassword) {
    const HttpReply reply = Post("GetUser", "<GetUser><User Name=\"root\" Password=\"root-pw\"/></GetUser>");
    const std::string cookie = HeaderOf(reply, "Set-Cookie");
    EXPECT_EQ(cookie.rfind("VelmoraSession=", 0), 0u) << cookie;
    EXPECT_EQ(cookie.substr(cookie.find(';')), "; Path=/; HttpOnly; SameSite=Strict");
    EXPECT_EQ(cookie.find("root"), std::string::npos) << "the cookie does not name the user";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(reply.body.c_str())) << reply.raw;
    const pugi::xml_node envelope = document.child("soap:Envelope");
    // The reply's envelope uses the SOAP 1.2 namespace, whatever the request looked like; here the
    // request has no envelope at all.
    EXPECT_STREQ(envelope.attribute("xmlns:soap").value(), "http://www.w3.org/2003/05/soap-envelope");
    const pugi::xml_node result = envelope.child("soap:Body").child("GetUserResult");
    EXPECT_STREQ(result.child_value("UserName"), "root");
    // The element has to be present and empty. Checking the value alone would not notice a missing
    // element, since child_value gives an empty text for that too.
    EXPECT_TRUE(result.child("PassWord"));
    EXPECT_STREQ(result.child_value("PassWord"), "");
    EXPECT_STREQ(result.child_value("Purview"), kPurviewAdministrator);
    EXPECT_EQ(reply.body.find("root-pw"), std::string::npos);
    EXPECT_EQ(reply.body.find("pbkdf2"), std::string::npos);
}

TEST_F(WwwUsersTest, AFailedLoginSaysNothing) {
    // The password differs from the right one in letter case alone, so this also shows that the
    // comparison is exact.
    const HttpReply wrongPassword = Post("GetUser", "<GetUser><User Name=\"root\" Password=\"ROOT-PW\"/></GetUser>");
    const HttpReply wrongName = Post("GetUser", "<GetUser><User Name=\"nobody\" Password=\"root-pw\"/></GetUser>");
    // A failed login is an ordinary reply with status 200; clients have to look for GetUserResult
    // to tell success from failure.
    EXPECT_EQ(wrongPassword.status, 200);
    EXPECT_EQ(wrongPassword.body, wrongName.body) << "no hint which part was wrong";
    EXPECT_EQ(wrongPassword.body.find("GetUserResult"), std::string::npos) << wrongPassword.body;
    EXPECT_EQ(HeaderOf(wrongPassword, "Set-Cookie"), "");
    EXPECT_EQ(HeaderOf(wrongName, "Set-Cookie"), "");
}

TEST_F(WwwUsersTest, TheUserListNeedsASessionAndShowsNoPasswords) {
    EXPECT_EQ(Post("GetUserList", "").status, 500);
    EXPECT_EQ(Post("GetUserList", "", "username=root").status, 500) << "a cookie naming a user is no login";
    // A plain user is enough for reading the list; administrator rights matter for the changing
    // methods.
    const std::string session = Login("op", "op-pw");
    ASSERT_FALSE(session.empty());
    const HttpReply reply = Post("GetUserList", "", session);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(reply.body.c_str())) << reply.raw;
    std::vector<std::string> names;
    for (pugi::xml_node row : document.child("soap:Envelope").child("soap:Body").child("GetUserDataResponse").children("USERID")) {
        names.push_back(row.child_value("USERNAME"));
        EXPECT_STREQ(row.child_value("PASSWORD"), "");
    }
    // The rows come back in the order SetUp added them.
    EXPECT_EQ(names, (std::vector<std::string>{"root", "op"}));
    EXPECT_EQ(reply.body.find("pbkdf2"), std::string::npos);
}

TEST_F(WwwUsersTest, OnlyAnAdministratorChangesUsers) {
    const std::string admin = Login("root", "root-pw");
    const std::string user = Login("op", "op-pw");
    ASSERT_FALSE(admin.empty());
    ASSERT_FALSE(user.empty());
    // The steps run in order on one database and build on each other: eve is added, refused as a
    // duplicate, changed, deleted, and then no longer there to delete. Execute is 1 when the
    // change was made and 0 when it was refused.
    const struct {
        const char* what;
        std::string cookie;
        const char* method;
        std::string body;
        int execute;  // -1: a SOAP fault for a request that is no XML
    } steps[] = {
        {"no session", "", "AddUser", UserXml("AddUser", "eve", "pw", kPurviewUser), 0},
        {"forged cookie", "username=root", "AddUser", UserXml("AddUser", "eve", "pw", kPurviewUser), 0},
        {"plain user", user, "AddUser", UserXml("AddUser", "eve", "pw", kPurviewUser), 0},
        {"plain user", user, "UpdateUser", UserXml("UpdateUser", "op", "", kPurviewAdministrator), 0},
        {"plain user", user, "DeleteUser", UserXml("DeleteUser", "root"), 0},
        {"SQL text", admin, "AddUser", "INSERT INTO USERID VALUES ('eve','pw','Administrator','','')", -1},
        {"admin adds", admin, "AddUser", UserXml("AddUser", "eve", "eve-pw", kPurviewUser), 1},
        {"admin adds twice", admin, "AddUser", UserXml("AddUser", "eve", "x", kPurviewUser), 0},
        {"admin changes", admin, "UpdateUser", UserXml("UpdateUser", "eve", "eve-pw2", kPurviewUser), 1},
        {"admin deletes", admin, "DeleteUser", UserXml("DeleteUser", "eve"), 1},
        {"admin deletes again", admin, "DeleteUser", UserXml("DeleteUser", "eve"), 0},
    };
    // The reply's element names cannot be derived from the method's name, because AddUser answers
    // with a small u in "AdduserResponse".
    const std::map<std::string, std::pair<const char*, const char*>> elements = {
        {"AddUser", {"AdduserResponse", "AdduserResult"}},
        {"UpdateUser", {"UpdateUserResponse", "UpdateUserResult"}},
        {"DeleteUser", {"DeleteUserResponse", "DeleteUserResult"}},
    };
    for (const auto& step : steps) {
        const HttpReply reply = Post(step.method, step.body, step.cookie);
        const auto& [response, result] = elements.at(step.method);
        EXPECT_EQ(Execute(reply, response, result), step.execute) << step.what << ": " << reply.raw;
        // This has to be checked inside the loop, since the next step deletes eve.
        if (std::string(step.what) == "admin changes") {
            EXPECT_TRUE(m_users->Login("eve", "eve-pw2"));
        }
    }
    // Just root and op remain, so the refused additions left no row and eve is gone.
    EXPECT_EQ(m_users->List().size(), 2u);
    // The reply's 0 is not taken on trust: op's attempt to promote itself must not have reached
    // the database either.
    EXPECT_FALSE(m_users->Find("op")->Purview == kPurviewAdministrator);
}

TEST_F(WwwUsersTest, SessionsEndWhenIdleOrWhenTheUserIsDeleted) {
    ASSERT_TRUE(m_users->Add({"temp", "temp-pw", kPurviewUser}));
    const std::string admin = Login("root", "root-pw");
    const std::string temp = Login("temp", "temp-pw");
    // Shows that the session worked before the deletion; otherwise the later 500 would prove
    // nothing.
    EXPECT_EQ(Post("GetUserList", "", temp).status, 200);
    ASSERT_EQ(Execute(Post("DeleteUser", UserXml("DeleteUser", "temp"), admin), "DeleteUserResponse",
                      "DeleteUserResult"),
              1);
    EXPECT_EQ(Post("GetUserList", "", temp).status, 500) << "a deleted user's session ends";
    // After 59 of the 60 seconds the session still lives, and the request made then restarts its
    // idle time. Another 60 seconds without a request reach the limit exactly, and that already
    // counts as expired.
    Advance(kIdleLimit - std::chrono::seconds(1));
    EXPECT_EQ(Post("GetUserList", "", admin).status, 200);
    Advance(kIdleLimit);
    EXPECT_EQ(Post("GetUserList", "", admin).status, 500) << "idle for the whole limit";
}

TEST_F(WwwUsersTest, ANewPasswordOrLostRightsEndTheUsersOtherSessions) {
    ASSERT_TRUE(m_users->Add({"boss", "boss-pw", kPurviewAdministrator}));
    const std::string root = Login("root", "root-pw");
    const std::string boss = Login("boss", "boss-pw");
    // The second login for the same user stands for another browser, so that sparing one session
    // can be told from sparing all.
    const std::string bossElsewhere = Login("boss", "boss-pw");
    const std::string op = Login("op", "op-pw");
    const auto change = [&](const std::string& session, const std::string& name, const std::string& password,
                            const char* purview) {
        return Execute(Post("UpdateUser", UserXml("UpdateUser", name, password, purview), session),
                       "UpdateUserResponse", "UpdateUserResult");
    };
    // Reading the list needs just a live session and no special rights, so a session of a demoted
    // user would still pass if it had not been closed.
    const auto live = [&](const std::string& session) { return Post("GetUserList", "", session).status == 200; };

    ASSERT_EQ(change(root, "op", "", kPurviewUser), 1);
    EXPECT_TRUE(live(op)) << "a change without a new password or lost rights keeps the session";
    // The change comes from root's session, so none of op's own sessions is the one to spare.
    ASSERT_EQ(change(root, "op", "op-pw2", kPurviewUser), 1);
    EXPECT_FALSE(live(op));

    ASSERT_EQ(change(boss, "boss", "boss-pw2", kPurviewAdministrator), 1);
    EXPECT_TRUE(live(boss)) << "the session that changed the password stays";
    EXPECT_FALSE(live(bossElsewhere));
    const std::string bossAgain = Login("boss", "boss-pw2");
    // The password is left empty and therefore kept, so losing the rights is the sole reason for
    // these sessions to end. The change is allowed because root is still an administrator.
    ASSERT_EQ(change(root, "boss", "", kPurviewUser), 1);
    EXPECT_FALSE(live(boss)) << "an administrator made a plain user";
    EXPECT_FALSE(live(bossAgain));
    EXPECT_TRUE(live(root));
}

TEST_F(WwwUsersTest, TheBuiltInAdministratorIsNeitherChangedNorDeleted) {
    ASSERT_TRUE(m_users->SetAdministrator(kBuiltInAdministrator, "admin-pw"));
    const std::string root = Login("root", "root-pw");
    // With root also an administrator, the rule about the last one does not apply, so the refusal
    // comes from the account itself.
    EXPECT_EQ(Execute(Post("UpdateUser", UserXml("UpdateUser", "admin", "", kPurviewUser), root),
                      "UpdateUserResponse", "UpdateUserResult"),
              0);
    // Even a request that keeps the rights and sets just a password is refused; the old password
    // is tried at the end to confirm it.
    EXPECT_EQ(Execute(Post("UpdateUser", UserXml("UpdateUser", "admin", "other-pw", kPurviewAdministrator), root),
                      "UpdateUserResponse", "UpdateUserResult"),
              0);
    EXPECT_EQ(Execute(Post("DeleteUser", UserXml("DeleteUser", "admin"), root), "DeleteUserResponse",
                      "DeleteUserResult"),
              0);
    const std::optional<CUserRecord> admin = m_users->Find("admin");
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->Purview, kPurviewAdministrator);
    EXPECT_TRUE(m_users->Login("admin", "admin-pw"));
}

TEST_F(WwwUsersTest, AMissingUserDatabaseAnswersEmptyAndLogsNobodyIn) {
    // The file is removed under the running server, so the next request has to cope with a
    // database that was there at the start.
    std::filesystem::remove(m_folder / "Users.dat");
    const HttpReply reply = Post("GetUser", "<GetUser><User Name=\"root\" Password=\"root-pw\"/></GetUser>");
    EXPECT_EQ(reply.status, 200);
    // The body is wholly empty, unlike a wrong password's reply, which these tests do not expect
    // to be empty or not.
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(HeaderOf(reply, "Set-Cookie"), "");
    EXPECT_FALSE(m_users->Available());
}

}  // namespace
}  // namespace velmora::www::test
