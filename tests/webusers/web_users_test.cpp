// Logins, the page gate, user changes, upload and download against the real
// VelmoraRunTime, with curl keeping each browser's cookies in a jar.
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "support/modbus_master.h"
#include "support/text_count.h"
#include "web_users_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Binary mode keeps CR LF pairs and every other byte as stored, which the upload tests rely on
// when they compare whole files. A file that cannot be opened reads as an empty string, so
// comparing it with expected contents fails in the test instead of throwing here.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(WebUsersRunTimeTest, LoginOpensThePagesAndForgedCookiesDoNot) {
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    EXPECT_NE(m_runtime.Output().find("Web login: user admin, password from VELMORA_ADMIN_PASSWORD"),
              std::string::npos);
    EXPECT_EQ(m_runtime.Output().find(kAdminPassword), std::string::npos) << "the password is never printed";

    // The same browser gets a redirect for the root but a plain 200 for the login page. If the
    // login page were behind the gate as well, nobody without a session could reach the form.
    EXPECT_EQ(Get("browser", "/").status, 302);
    const CurlReply login = Get("browser", "/login.html");
    EXPECT_EQ(login.status, 200);
    EXPECT_NE(login.body.find("<form"), std::string::npos);
    EXPECT_EQ(Get("browser", "/users.html").status, 302);
    // The right password in capitals must fail, which shows that the comparison minds letter case.
    // The request after it checks that the failed login left no usable session in the jar.
    EXPECT_FALSE(LogIn("browser", "admin", "FIRST-ADMIN-PW"));
    EXPECT_EQ(Get("browser", "/users.html").status, 302);

    ASSERT_TRUE(LogIn("browser", "admin", kAdminPassword));
    EXPECT_EQ(Get("browser", "/users.html").status, 200);
    EXPECT_EQ(Get("browser", "/USERS.HTML").status, 404) << "past the gate in any case, then no such file";
    const std::string jar = ReadFile(Jar("browser"));
    // curl marks a cookie that scripts may not read by putting #HttpOnly_ before the host in its
    // jar file, so this finds the HttpOnly attribute without looking at the reply headers.
    EXPECT_NE(jar.find("#HttpOnly_127.0.0.1"), std::string::npos) << jar;
    EXPECT_EQ(jar.find("admin"), std::string::npos) << "the cookie holds a token, not the user";

    // Neither cookie comes from a login. A page answers such a request with a redirect to be
    // followed by a person, while a goform function answers with status 500, so both kinds of
    // address are tried with each cookie.
    for (const std::string& forged : {std::string("username=admin"), "VelmoraSession=" + std::string(64, '0')}) {
        EXPECT_EQ(Curl("", {"-H", "Cookie: " + forged, Url("/users.html")}).status, 302) << forged;
        EXPECT_EQ(Curl("", {"-H", "Cookie: " + forged, "--data-binary", "x", Url("/goform/GetUserList")}).status,
                  500)
            << forged;
    }
}

TEST_F(WebUsersRunTimeTest, TheIdleSettingEndsASession) {
    // The restart of the idle time on each use is shown on the session table
    // with its own clock; here only the setting reaches the real program.
    constexpr auto kIdle = 3s;
    // The setting is made before Launch so that the program starts with it; count() turns 3s into
    // the text "3".
    m_runtime.SetRunTimeSetting("WebServer", "SessionIdleSeconds", std::to_string(kIdle.count()));
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    ASSERT_TRUE(LogIn("browser", "admin", kAdminPassword));
    // This use has to succeed first: without it, the redirect after the sleep could just as well
    // come from a login that never worked.
    EXPECT_EQ(Get("browser", "/users.html").status, 200);
    // That use was stamped before its reply came, so the session has ended once the idle time
    // has passed from now: no longer margin is needed.
    std::this_thread::sleep_for(kIdle);
    EXPECT_EQ(Get("browser", "/users.html").status, 302);
}

TEST_F(WebUsersRunTimeTest, AnAdministratorChangesUsersAndNobodyElse) {
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    ASSERT_TRUE(LogIn("admin", "admin", kAdminPassword));
    EXPECT_EQ(Execute(Post("admin", "AddUser", UserXml("AddUser", "op", "op-pw", "User"))), 1);
    ASSERT_TRUE(LogIn("op", "op", "op-pw"));
    // Execute gives -1 when the attribute is missing, so expecting 0 asks for an explicit refusal
    // and not just for a reply without success. The four requests try a new administrator, more
    // rights for the sender itself, the removal of admin, and a change without any login.
    EXPECT_EQ(Execute(Post("op", "AddUser", UserXml("AddUser", "eve", "pw", "Administrator"))), 0);
    EXPECT_EQ(Execute(Post("op", "UpdateUser", UserXml("UpdateUser", "op", "", "Administrator"))), 0);
    EXPECT_EQ(Execute(Post("op", "DeleteUser", UserXml("DeleteUser", "admin"))), 0);
    EXPECT_EQ(Execute(Post("", "AddUser", UserXml("AddUser", "eve", "pw", "User"))), 0);

    // A plain user may read the list. It also proves the refusals above had no effect, since eve
    // was sent twice and must not appear, and that no password hash is handed out with the names.
    const CurlReply list = Post("op", "GetUserList", "");
    EXPECT_NE(list.body.find("<USERNAME>op</USERNAME>"), std::string::npos) << list.body;
    EXPECT_EQ(list.body.find("eve"), std::string::npos);
    EXPECT_EQ(list.body.find("pbkdf2"), std::string::npos);

    EXPECT_EQ(Execute(Post("admin", "UpdateUser", UserXml("UpdateUser", "op", "new-pw", "User"))), 1);
    // A browser name not used before gives an empty jar, so the result depends on the password
    // alone and not on a cookie from the earlier login.
    EXPECT_FALSE(LogIn("op2", "op", "op-pw"));
    EXPECT_TRUE(LogIn("op2", "op", "new-pw"));
    EXPECT_EQ(Execute(Post("admin", "DeleteUser", UserXml("DeleteUser", "op"))), 1);
    EXPECT_EQ(Post("op", "GetUserList", "").status, 500) << "a deleted user's session is over";
    // The op2 session was opened after the password change, so only the deletion can have ended
    // it.
    EXPECT_EQ(Get("op2", "/users.html").status, 302);
}

TEST_F(WebUsersRunTimeTest, WrongPasswordsHoldBackTheirAddressButNotALoginFromElsewhere) {
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    // The five failures guess0 to guess4 bring the address to its first wait of 1 s. Sleeping 1.1
    // s lets guess5 be counted and start the 2 s wait, and sleeping 2.1 s lets guess6 start the 4
    // s wait. A shorter sleep would leave the next guess inside the wait.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(LogIn("guesser", "admin", "guess" + std::to_string(i)));
    // Each counted failure doubles the wait: 1 s, 2 s, then 4 s.
    std::this_thread::sleep_for(1100ms);
    EXPECT_FALSE(LogIn("guesser", "admin", "guess5"));
    std::this_thread::sleep_for(2100ms);
    EXPECT_FALSE(LogIn("guesser", "admin", "guess6"));
    // There is no sleep before this login, because it must fall within the 4 s that guess6
    // started. Its jar is new but its address is the same, so the wait belongs to the address and
    // not to the browser.
    EXPECT_FALSE(LogIn("held", "admin", kAdminPassword)) << "the right password waits as well";
    EXPECT_TRUE(LogInFrom("127.0.0.2", "elsewhere", "admin", kAdminPassword)) << m_runtime.Output();
    const std::string output = m_runtime.Output();
    // The notice appears once although several waits were started, so repeated guessing does not
    // fill the log. The search for "guess" below covers all seven passwords tried, as each begins
    // with it.
    EXPECT_EQ(Occurrences(output, "held back"), 1u) << output;
    EXPECT_EQ(output.find("guess"), std::string::npos) << "no password in the log";
}

TEST_F(WebUsersRunTimeTest, OneUsersLoginsEndOnlyItsOwnOldestSession) {
    m_runtime.SetRunTimeSetting("WebServer", "SessionsPerUser", "2");
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    ASSERT_TRUE(LogIn("admin", "admin", kAdminPassword));
    ASSERT_EQ(Execute(Post("admin", "AddUser", UserXml("AddUser", "op", "op-pw", "User"))), 1);
    // The order of the logins decides the outcome: with two sessions allowed, op3 is the third and
    // pushes out op1, the first.
    for (const char* browser : {"op1", "op2", "op3"}) ASSERT_TRUE(LogIn(browser, "op", "op-pw")) << browser;
    EXPECT_EQ(Get("op1", "/users.html").status, 302) << "op's oldest session gave way";
    EXPECT_EQ(Get("op2", "/users.html").status, 200);
    EXPECT_EQ(Get("op3", "/users.html").status, 200);
    // The admin session is older than all three of op's. It would have been the one to go if the
    // limit counted sessions of all users together.
    EXPECT_EQ(Get("admin", "/users.html").status, 200);
}

TEST_F(WebUsersRunTimeTest, NewPasswordsAndLostRightsEndSessionsAndTheBuiltInAdminStays) {
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    ASSERT_TRUE(LogIn("admin", "admin", kAdminPassword));
    ASSERT_EQ(Execute(Post("admin", "AddUser", UserXml("AddUser", "boss", "boss-pw", "Administrator"))), 1);
    ASSERT_EQ(Execute(Post("admin", "AddUser", UserXml("AddUser", "op", "op-pw", "User"))), 1);
    ASSERT_TRUE(LogIn("boss", "boss", "boss-pw"));
    ASSERT_TRUE(LogIn("op", "op", "op-pw"));

    // boss is an administrator, so these three refusals are due to the target being admin and not
    // to missing rights. They cover taking its rights, setting its password and deleting it.
    EXPECT_EQ(Execute(Post("boss", "UpdateUser", UserXml("UpdateUser", "admin", "", "User"))), 0);
    EXPECT_EQ(Execute(Post("boss", "UpdateUser", UserXml("UpdateUser", "admin", "boss-pw", "Administrator"))), 0);
    EXPECT_EQ(Execute(Post("boss", "DeleteUser", UserXml("DeleteUser", "admin"))), 0);
    EXPECT_EQ(Get("admin", "/users.html").status, 200) << "admin is still there with its rights";
    // An open page only proves a session, which a plain user has too. Adding a user succeeds only
    // with administrator rights, so this shows that admin kept them.
    EXPECT_EQ(Execute(Post("admin", "AddUser", UserXml("AddUser", "eve", "eve-pw", "User"))), 1);

    // The two updates separate the causes: op gets a new password with the same rights, boss gets
    // other rights with the password left empty. The admin session that made both changes must
    // outlive them.
    ASSERT_EQ(Execute(Post("admin", "UpdateUser", UserXml("UpdateUser", "op", "op-pw2", "User"))), 1);
    EXPECT_EQ(Get("op", "/users.html").status, 302) << "a new password ends the sessions";
    ASSERT_EQ(Execute(Post("admin", "UpdateUser", UserXml("UpdateUser", "boss", "", "User"))), 1);
    EXPECT_EQ(Get("boss", "/users.html").status, 302) << "an administrator made a plain user";
    EXPECT_EQ(Get("admin", "/users.html").status, 200);
}

TEST_F(WebUsersRunTimeTest, EveryStoredUploadOfManyAtOnceIsAnsweredBeforeTheProgramEnds) {
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    ASSERT_TRUE(LogIn("admin", "admin", kAdminPassword));
    constexpr int kUploads = 8;
    std::vector<std::string> contents;
    // The vector has its full size before any thread starts, so each client writes its own element
    // without a lock and nothing moves in memory. The replies are read only after all clients are
    // joined.
    std::vector<CurlReply> replies(kUploads);
    std::vector<std::thread> clients;
    for (int i = 0; i < kUploads; ++i) {
        std::string bytes = "<Protocol n=\"" + std::to_string(i) + "\">";
        // The start of the pattern shifts with i, so a file stored under another upload's name is
        // noticed: upload 0 begins a, h, o and upload 1 begins b, i, p. With 65536 such bytes each
        // body is long enough for the uploads to overlap.
        for (int k = 0; k < 64 * 1024; ++k) bytes += static_cast<char>('a' + (k * 7 + i) % 26);
        contents.push_back(bytes + "</Protocol>");
        const std::filesystem::path file = WriteUploadFile("part" + std::to_string(i), contents.back());
        const std::string name = "proto" + std::to_string(i) + ".xml";
        const std::string browser = "admin" + std::to_string(i);  // a jar of its own for each client
        // All clients share the one admin session through copies of its cookie, while no two curl
        // processes work on the same jar file.
        std::filesystem::copy_file(Jar("admin"), Jar(browser));
        clients.emplace_back([this, &replies, i, file, name, browser] {
            replies[i] = Curl(browser, {"-F", "file=@" + file.string() + ";filename=" + name, Url("/goform/upload")});
        });
    }
    for (std::thread& client : clients) client.join();
    int stored = 0;
    for (int i = 0; i < kUploads; ++i) {
        const std::filesystem::path path = m_files / "Protocol" / ("proto" + std::to_string(i) + ".xml");
        // Which uploads are stored depends on timing, so each reply is judged by itself: 200
        // requires the complete file, 503 requires that no file exists, and any other status, such
        // as a broken connection, fails.
        if (replies[i].status == 200) {
            ++stored;
            EXPECT_EQ(ReadFile(path), contents[i]) << i;
        } else {
            EXPECT_EQ(replies[i].status, 503) << i << " got no answer: " << replies[i].body;
            EXPECT_FALSE(std::filesystem::exists(path)) << i;
        }
    }
    EXPECT_GE(stored, 1);
    const int status = m_runtime.WaitForExit(60s);
    // The value -1 is ruled out before the wait macros look at it, since it is no real exit
    // status. WIFEXITED then tells a normal end from one by a signal.
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << m_runtime.Output();
}

TEST_F(WebUsersRunTimeTest, AnUploadedProjectIsStoredByteExactAndTheRuntimeEnds) {
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    ASSERT_TRUE(LogIn("admin", "admin", kAdminPassword));
    ASSERT_EQ(Execute(Post("admin", "AddUser", UserXml("AddUser", "op", "op-pw", "User"))), 1);
    ASSERT_TRUE(LogIn("op", "op", "op-pw"));
    // The contents hold a byte order mark, CR LF line ends and every byte value from 0 to 255, so
    // a text conversion or a cut at the zero byte would show in the comparison.
    std::string project = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<KVZ>";
    for (int i = 0; i < 256; ++i) project += static_cast<char>(i);
    project += "</KVZ>\r\n";
    const std::filesystem::path file = WriteUploadFile("upload.bin", project);
    // A plain user sends the file, so uploading needs no administrator rights. curl reports the
    // name given after filename= instead of upload.bin, and the capital .ZVP must still lead to
    // Accepter.xml.
    const CurlReply reply = Curl("op", {"-F", "file=@" + file.string() + ";filename=site.ZVP", Url("/goform/upload")});
    EXPECT_EQ(reply.status, 200) << reply.body;
    const int status = m_runtime.WaitForExit(60s);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << m_runtime.Output();
    EXPECT_EQ(ReadFile(m_files / "Accepter.xml"), project);
    EXPECT_EQ(m_runtime.Output().find("Sanitizer"), std::string::npos) << m_runtime.Output();
}

TEST_F(WebUsersRunTimeTest, ATraversalNameIsStoredInsideItsFolder) {
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    ASSERT_TRUE(LogIn("admin", "admin", kAdminPassword));
    const std::filesystem::path file = WriteUploadFile("proto.bin", "<Protocol/>");
    const CurlReply reply =
        Curl("admin", {"-F", "file=@" + file.string() + ";filename=../../escaped.xml", Url("/goform/upload")});
    EXPECT_EQ(reply.status, 200) << reply.body;
    // Waiting for the end first means the checks below see the final state of the folders, not one
    // where a file may still appear.
    EXPECT_NE(m_runtime.WaitForExit(60s), -1);
    EXPECT_EQ(ReadFile(m_files / "Protocol" / "escaped.xml"), "<Protocol/>");
    // Two steps up from the Protocol folder would leave m_files, so the name is looked for in
    // m_files itself, in the program's folder and in the folder above that.
    EXPECT_FALSE(std::filesystem::exists(m_files / "escaped.xml"));
    EXPECT_FALSE(std::filesystem::exists(m_runtime.Folder() / "escaped.xml"));
    EXPECT_FALSE(std::filesystem::exists(m_runtime.Folder().parent_path() / "escaped.xml"));
}

TEST_F(WebUsersRunTimeTest, RefusedUploadsStoreNothingAndModbusGoesOn) {
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    CModbusMaster master(m_modbusPort);
    ASSERT_TRUE(master.Connect());
    // The value is set before the refused uploads, so reading 1234 afterwards shows that the
    // program kept running with its memory and was not started anew.
    ASSERT_TRUE(master.WriteRegister(1, 1234)) << m_runtime.Output();
    const std::filesystem::path file = WriteUploadFile("site.zvp", "<KVZ/>");

    EXPECT_EQ(Curl("", {"-F", "file=@" + file.string(), Url("/goform/upload")}).status, 403);
    EXPECT_EQ(Curl("", {"-H", "Cookie: username=admin", "-F", "file=@" + file.string(), Url("/goform/upload")}).status,
              403);
    ASSERT_TRUE(LogIn("admin", "admin", kAdminPassword));
    // With a session the refusal changes from 403 to 400, as now the body itself is at fault: the
    // first part opens with the boundary abc but its headers have no blank line after them. The
    // next request names no boundary at all.
    const CurlReply malformed = Curl("admin", {"-H", "Content-Type: multipart/form-data; boundary=abc",
                                               "--data-binary", "--abc\r\nno headers end", Url("/goform/upload")});
    EXPECT_EQ(malformed.status, 400);
    const CurlReply noBoundary = Curl("admin", {"-H", "Content-Type: multipart/form-data", "--data-binary",
                                                "<KVZ/>", Url("/goform/upload")});
    EXPECT_EQ(noBoundary.status, 400);

    EXPECT_TRUE(m_runtime.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(m_files / "Accepter.xml"));
    EXPECT_EQ(master.ReadRegister(1), 1234);
    // A value other than 1234 is needed here, or the wait could be satisfied by the earlier write.
    ASSERT_TRUE(master.WriteRegister(1, 4321));
    EXPECT_TRUE(master.WaitForRegister(1, 4321)) << "the runtime still serves Modbus (a write passes its command queue)";
}

TEST_F(WebUsersRunTimeTest, TheStoredProjectDownloadsOnlyWithASession) {
    const std::string project = "<?xml version=\"1.0\"?>\r\n<KVZ Version=\"1\"/>\r\n";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program starts.
    std::ofstream(m_files / "Accepter.xml", std::ios::binary) << project;
    ASSERT_TRUE(Launch()) << m_runtime.Output();
    EXPECT_EQ(Get("", "/goform/download?site.zvp").status, 403);
    ASSERT_TRUE(LogIn("admin", "admin", kAdminPassword));
    // The option -D - puts the reply headers into the output ahead of the contents. That is why
    // the header is searched in the body and the project is compared with the tail only.
    const CurlReply download = Curl("admin", {"-D", "-", Url("/goform/download?site.zvp;filename*=UTF-8''x.sh")});
    EXPECT_EQ(download.status, 200);
    EXPECT_NE(download.body.find("Content-Disposition:attachment;filename=Accepter.xml\r\n"), std::string::npos)
        << "the stored file's own name, never the query's: " << download.body;
    EXPECT_EQ(download.body.substr(download.body.size() - project.size()), project);
}

}  // namespace
}  // namespace velmora::testing
