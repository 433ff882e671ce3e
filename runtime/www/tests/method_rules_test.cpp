// What the dispatcher asks of a request before a method runs (the request
// method, the Host, the Referer), and how a request that fails ends alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

#include <pugixml.hpp>

#include "http_client.h"
#include "web/soap_reply.h"
#include "web/web_server.h"

namespace velmora::www::test {
namespace {

// Given to the server as an extra host name; the cases write it with capitals to show that case
// does not matter.
constexpr const char* kConfiguredName = "gateway.plant.example";
// Kept small so that one method can fill a reply exactly and another exceed it by a single byte.
constexpr std::size_t kReplyLimit = 4096;

// Runs a server of its own with one counting method for each set of rules, and others that throw
// or reply too much. Tests send a request, check the answer, and use the counts to see whether a
// method was reached.
class MethodRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::pair<const char*, FormRules> kinds[] = {
            {"Reading", kAnyHostReading},
            {"Change", kAnyHostChange},
            {"GatewayReading", kGatewayReading},
            {"GatewayChange", kGatewayChange},
        };
        for (const auto& [name, rules] : kinds) {
            m_forms.Define(name, [this](CWebRequest& request, const std::string& method, const std::string&) {
                {
                    // Methods run on the server's worker threads, so the map is locked; the inner
                    // block releases it before the reply is sent.
                    std::lock_guard lock(m_mutex);
                    ++m_calls[method];
                }
                SendSoapReply(request, 200, "<ok/>");
            }, rules);
        }
        m_forms.Define("Fails", [](CWebRequest&, const std::string&, const std::string&) {
            throw std::runtime_error("broken");
        });
        m_forms.Define("OutOfMemory", [](CWebRequest& request, const std::string&, const std::string&) {
            // Writes before it throws, so a test can check that the started reply is dropped in
            // favour of the fault.
            request.Write("half a reply");
            throw std::bad_alloc();
        });
        m_forms.Define("Fits", [](CWebRequest& request, const std::string&, const std::string&) {
            SendSoapReply(request, 200, std::string(kReplyLimit, 'x'));
        });
        m_forms.Define("TooLarge", [](CWebRequest& request, const std::string&, const std::string&) {
            SendSoapReply(request, 200, std::string(kReplyLimit + 1, 'x'));
        });

        WebServerOptions options;
        // Port 0 lets the system choose a free port, which is read back with BoundPort after the
        // start.
        options.port = 0;
        options.portRetries = 0;
        options.bindAddress = "127.0.0.1";
        std::string folder = (std::filesystem::temp_directory_path() / "velmora-web-root-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string. The member is
        // set only after success, which keeps TearDown from removing a folder that was never made.
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_webRoot = folder;
        options.webRoot = m_webRoot;
        options.workerThreads = 8;
        options.maxReplyBytes = kReplyLimit;
        options.hostNames = {kConfiguredName};
        // A session cookie with this token makes the login check itself throw, which gives a
        // failure before any method is involved.
        options.isLoggedIn = [](const std::string& token) {
            if (token == "throw") throw std::runtime_error("session table broken");
            return false;
        };
        m_server = std::make_unique<CWebServer>(m_forms, options);
        ASSERT_TRUE(m_server->Start());
        m_port = std::to_string(m_server->BoundPort());
    }

    // The headers are inserted as given, so each must end with its own line break. No Host is
    // added: an empty string sends a request without one.
    HttpReply Send(const std::string& method, const std::string& path, const std::string& headers) const {
        const std::string body = method == "POST" ? "<x/>" : "";
        return RawExchange(m_server->BoundPort(), method + " " + path + " HTTP/1.1\r\n" + headers +
                                                      "Content-Length: " + std::to_string(body.size()) +
                                                      "\r\nConnection: close\r\n\r\n" + body);
    }

    int Calls(const std::string& method) {
        std::lock_guard lock(m_mutex);
        // Indexing gives 0 for a method that was never called, by adding an entry, which is why
        // this function is not const.
        return m_calls[method];
    }

    // A reply that is not XML or holds no fault gives an empty string, since pugixml answers for
    // missing nodes with empty text.
    static std::string FaultCode(const HttpReply& reply) {
        pugi::xml_document document;
        document.load_string(reply.body.c_str());
        return document.select_node("//soap:Fault/faultcode").node().child_value();
    }

    void TearDown() override {
        // The server goes first, so that it no longer runs when its folder is removed.
        m_server.reset();
        std::error_code ignored;
        if (!m_webRoot.empty()) std::filesystem::remove_all(m_webRoot, ignored);
    }

    CFormTable m_forms;
    std::filesystem::path m_webRoot;  // empty: the site has no files
    std::unique_ptr<CWebServer> m_server;
    std::string m_port;
    std::mutex m_mutex;
    std::map<std::string, int> m_calls;
};

TEST_F(MethodRulesTest, ChangesNeedAPostAndGatewayMethodsOneOfTheServersNames) {
    // The port is known only once the server runs, so the host headers are built here.
    const std::string self = "Host: 127.0.0.1:" + m_port + "\r\n";
    const std::string rebound = "Host: rebound.example:" + m_port + "\r\n";
    struct Case {
        const char* verb;
        const char* method;
        std::string headers;
        int status;
    };
    const Case cases[] = {
        // XML-DA: any host name; a change only by POST.
        {"GET", "Reading", rebound, 200},
        {"POST", "Change", rebound, 200},
        {"POST", "Change", "", 200},
        {"GET", "Change", self, 405},
        {"PUT", "Change", self, 405},
        // Gateway methods under every name the server answers to, and without Host (the tool).
        {"GET", "GatewayReading", self, 200},
        {"GET", "GatewayReading", "", 200},
        {"GET", "GatewayReading", "Host: LOCALHOST:" + m_port + "\r\n", 200},
        {"GET", "GatewayReading", "Host: [::1]:" + m_port + "\r\n", 200},
        {"GET", "GatewayReading", "Host: 192.168.7.20\r\n", 200},
        {"GET", "GatewayReading", "Host: Gateway.Plant.Example:" + m_port + "\r\n", 200},
        {"POST", "GatewayChange", self, 200},
        {"POST", "GatewayChange", "", 200},
        // A name that may have been rebound to this host, with or without Origin.
        {"GET", "GatewayReading", rebound, 403},
        {"GET", "GatewayReading", "Host: 127.0.0.1.rebound.example\r\n", 403},
        {"GET", "GatewayReading", "Host: \r\n", 403},
        {"POST", "GatewayChange", rebound, 403},
        {"POST", "GatewayChange", rebound + "Origin: http://rebound.example:" + m_port + "\r\n", 403},
        // What an image, script or frame of any page asks for: a GET without Origin or Referer.
        {"GET", "GatewayChange", self, 405},
        {"GET", "GatewayChange", "", 405},
        // A change from another site's page.
        {"POST", "GatewayChange", self + "Referer: http://127.0.0.1:9/page.html\r\n", 403},
    };
    std::map<std::string, int> expectedCalls;
    for (const Case& c : cases) {
        for (const char* route : {"/soap/", "/goform/"}) {
            const HttpReply reply = Send(c.verb, route + std::string(c.method), c.headers);
            EXPECT_EQ(reply.status, c.status) << c.verb << " " << route << c.method << " " << c.headers;
            if (c.status == 405) {
                EXPECT_EQ(HeaderOf(reply, "Allow"), "POST");
            }
            // Counted per route, so every accepted row adds two calls: the six accepted
            // GatewayReading rows, for instance, must come to 12.
            if (c.status == 200) ++expectedCalls[c.method];
        }
    }
    // Compared after the whole table, so a method that ran although its request was answered with
    // 403 or 405 shows up as a surplus.
    for (const char* method : {"Reading", "Change", "GatewayReading", "GatewayChange"}) {
        EXPECT_EQ(Calls(method), expectedCalls[method]) << method << ": a refused request never reaches the method";
    }
}

TEST_F(MethodRulesTest, AFailingRequestEndsAloneWithAFault) {
    const struct {
        const char* method;
        const char* faultCode;
    } cases[] = {
        {"Fails", "soap:Server"},
        {"OutOfMemory", "soap:Server"},
        {"TooLarge", "soap:Client"},
    };
    // A method that throws is the server's fault, while a reply over the limit is put down to the
    // client for asking too much.
    for (const auto& c : cases) {
        const HttpReply reply = Send("POST", std::string("/soap/") + c.method, "");
        ASSERT_TRUE(reply.complete) << c.method << "\n" << reply.raw;
        EXPECT_EQ(reply.status, 500) << c.method;
        EXPECT_EQ(FaultCode(reply), c.faultCode) << c.method << "\n" << reply.body;
        EXPECT_EQ(reply.body.find("half a reply"), std::string::npos) << c.method;
        // A request on a new connection must still be served after each failure.
        EXPECT_EQ(Send("POST", "/soap/Reading", "").status, 200) << "after " << c.method;
    }
    const HttpReply fits = Send("POST", "/soap/Fits", "");
    EXPECT_EQ(fits.status, 200);
    // Exactly 4096 bytes still pass, so the limit is inclusive; TooLarge fails with 4097.
    EXPECT_EQ(fits.body.size(), kReplyLimit);
}

TEST_F(MethodRulesTest, AFailureOutsideAnyMethodEndsItsRequestToo) {
    // This request names no method, so the exception from the login check has to be caught outside
    // the method call.
    const HttpReply page = Send("GET", "/page.html", "Cookie: VelmoraSession=throw\r\n");
    EXPECT_EQ(page.status, 500) << page.raw;
    EXPECT_EQ(Send("POST", "/soap/Reading", "").status, 200);
}

}  // namespace
}  // namespace velmora::www::test
