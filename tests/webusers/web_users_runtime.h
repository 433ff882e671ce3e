#pragma once
// The real runtime with a copy of the build's empty Users.dat, its first
// administrator set through the program option, uploads stored in a private
// folder, a memory tag served by its Modbus TCP server and the recording host;
// curl with a cookie jar per browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/runtime_process.h"

namespace velmora::testing {

inline constexpr const char* kAdminPassword = "first-admin-pw";

struct CurlReply {
    int status = 0;
    std::string body;
};

class WebUsersRunTimeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program; false when it did not come up.
    bool Launch();
    std::string Url(const std::string& path) const;
    // curl with the browser's cookie jar (one file per browser name).
    CurlReply Curl(const std::string& browser, std::vector<std::string> args) const;
    CurlReply Get(const std::string& browser, const std::string& path) const;
    CurlReply Post(const std::string& browser, const std::string& method, const std::string& body) const;
    // True when the login set the session cookie in the browser's jar.
    bool LogIn(const std::string& browser, const std::string& name, const std::string& password) const;
    // The same from another loopback address of this host.
    bool LogInFrom(const std::string& sourceAddress, const std::string& browser, const std::string& name,
                   const std::string& password) const;
    std::filesystem::path Jar(const std::string& browser) const;
    // A file in the test folder to upload.
    std::filesystem::path WriteUploadFile(const std::string& name, const std::string& bytes) const;
    // The Execute attribute of a user-changing reply, -1 when missing.
    static int Execute(const CurlReply& reply);

    CRunTimeProcess m_runtime;
    std::filesystem::path m_files;
    std::filesystem::path m_databaseFolder;
    int m_modbusPort = 0;
    int m_webPort = 0;
};

std::string UserXml(const std::string& method, const std::string& name, const std::string& password = {},
                    const std::string& purview = {});

}  // namespace velmora::testing
