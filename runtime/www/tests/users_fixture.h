/*
 * Seeds a fresh user database with one administrator and one plain user, then serves it on a
 * loopback port the system picks. A call through Post reaches the form table, then the login
 * object, the user store and the database file. Idle expiry needs no waiting, because the session
 * clock moves when Advance is called. SetUp builds from the database upwards, and TearDown stops
 * the server before the folder goes. Counters and switches are atomic because the server's worker
 * threads may touch them while a test runs.
 */
#pragma once
// A web server with the user and file methods over a real, keyed Users.dat in
// a temporary folder; the session clock and the runtime hooks are the test's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <pugixml.hpp>

#include "database/database_schema.h"
#include "database/sqlite_access.h"
#include "files/file_methods.h"
#include "http_client.h"
#include "soap_texts.h"
#include "users/user_methods.h"
#include "web/web_server.h"

namespace velmora::www::test {

inline constexpr const char* kUsersKey = "k3v9p2m6";
inline constexpr std::chrono::seconds kIdleLimit{60};
inline constexpr int kReplyWaitMs = 30000;

class WwwUsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-users-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so the folder's name can be read
        // from pattern only after this call.
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        m_folder = pattern;
        std::filesystem::create_directories(m_folder / "www");
        std::filesystem::create_directories(m_folder / "Plugin");
        std::filesystem::create_directories(m_folder / "Protocol");
        ASSERT_EQ(0, CreateUserDatabase(m_folder / "Users.dat", kUsersKey));
        m_database = std::make_unique<CSqliteAccess>(m_folder, [] { return std::string(kUsersKey); });
        m_users = std::make_unique<CUserStore>(*m_database);
        // The login object asks the fixture for the time at each use, so it sees a later Advance.
        m_login = std::make_unique<CWebLogin>(*m_users, kIdleLimit, [this] { return Now(); });
        ASSERT_TRUE(m_users->Add({"root", "root-pw", kPurviewAdministrator}));
        ASSERT_TRUE(m_users->Add({"op", "op-pw", kPurviewUser}));

        DefineUserMethods(m_forms, *m_login);
        FileMethodHooks hooks;
        hooks.stopRunTime = [this] {
            ++m_stops;
            if (m_stopFails) throw std::runtime_error("the runtime did not stop");
        };
        hooks.quit = [this] { ++m_quits; };
        // The folders are built on each call, so a test can flip m_pluginsAllowed after the server
        // has started.
        DefineFileMethods(m_forms, *m_login, hooks, [this] {
            UploadFolders folders;
            folders.files = m_folder;
            folders.database = m_folder;
            folders.pluginsAllowed = m_pluginsAllowed;
            return folders;
        });
        WebServerOptions options;
        // Port 0 lets the system choose a free port, so parallel test runs do not collide;
        // BoundPort tells which one it was.
        options.port = 0;
        options.portRetries = 0;
        options.bindAddress = "127.0.0.1";
        options.webRoot = m_folder / "www";
        options.maxBodyBytes = 1 << 20;
        options.workerThreads = 4;
        options.isLoggedIn = [this](const std::string& token) { return m_login->IsLiveToken(token); };
        m_server = std::make_unique<CWebServer>(m_forms, options);
        ASSERT_TRUE(m_server->Start());
        m_port = m_server->BoundPort();
    }

    void TearDown() override {
        // The server goes first, while the form table, the login object and the database files its
        // handlers use still exist.
        m_server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Counts from the clock's epoch and ignores real time, so a slow machine cannot expire a
    // session.
    std::chrono::steady_clock::time_point Now() const {
        return std::chrono::steady_clock::time_point() + std::chrono::seconds(m_seconds.load());
    }
    void Advance(std::chrono::seconds by) { m_seconds += by.count(); }

    HttpReply Post(const std::string& method, const std::string& body, const std::string& cookie = {},
                   const std::string& extraHeaders = {}) const {
        const std::string cookieHeader = cookie.empty() ? "" : "Cookie: " + cookie + "\r\n";
        // Logins hash passwords: a loaded test machine needs more than the default wait.
        return RawExchange(m_port, PostRequest("/goform/" + method, body, cookieHeader + extraHeaders), kReplyWaitMs);
    }

    // "VelmoraSession=<token>" after a successful login, else empty.
    std::string Login(const std::string& name, const std::string& password) const {
        const HttpReply reply = Post("GetUser", "<GetUser><User Name=\"" + name + "\" Password=\"" + password + "\"/></GetUser>");
        const std::string cookie = HeaderOf(reply, "Set-Cookie");
        // Cuts the cookie's attributes off, leaving a pair that can be sent back as it is. Without
        // a Set-Cookie line the text is empty and stays empty.
        return cookie.substr(0, cookie.find(';'));
    }

    static std::string UserXml(const char* method, const std::string& name, const std::string& password = {},
                               const std::string& purview = {}) {
        return std::string("<") + method + "><User Name=\"" + name + "\" Password=\"" + password + "\" Purview=\"" +
               purview + "\"/></" + method + ">";
    }

    // The Execute attribute of a changing method's reply, -1 when there is none.
    static int Execute(const HttpReply& reply, const char* response, const char* result) {
        pugi::xml_document document;
        if (!document.load_string(reply.body.c_str())) return -1;
        // A missing element gives a null node in pugixml, and further lookups on it give null
        // again, so a wrong reply shape ends as -1 and needs no checks between.
        const pugi::xml_attribute execute =
            document.child("soap:Envelope").child("soap:Body").child(response).child(result).attribute("Execute");
        return execute ? execute.as_int() : -1;
    }

    std::filesystem::path m_folder;
    std::atomic<long long> m_seconds{1000};
    std::unique_ptr<CSqliteAccess> m_database;
    std::unique_ptr<CUserStore> m_users;
    std::unique_ptr<CWebLogin> m_login;
    CFormTable m_forms;
    // Declared after the objects its handlers use, so it is also destroyed before them if a test
    // never reaches TearDown.
    std::unique_ptr<CWebServer> m_server;
    int m_port = 0;
    std::atomic<int> m_stops{0};
    std::atomic<int> m_quits{0};
    std::atomic<bool> m_stopFails{false};  // stopping the runtime throws
    std::atomic<bool> m_pluginsAllowed{true};
};

}  // namespace velmora::www::test
