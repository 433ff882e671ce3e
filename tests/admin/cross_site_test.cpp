// Requests that browsers send for pages of other sites (Origin, Referer) and
// for names rebound to this host, against the real runtime: the clock and
// reboot reach the recording host only from the runtime's own pages or from
// clients that name no page at all.
#include <thread>

#include "admin_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kConfiguredName = "gateway.plant.example";

class CrossSiteTest : public AdminRunTimeTest {
protected:
    void SetUp() override {
        m_runtime.SetRunTimeSetting("WebServer", "HostNames", std::string("other.example, ") + kConfiguredName);
        AdminRunTimeTest::SetUp();
    }

    std::string Port() const { return std::to_string(m_webPort); }

    // A POST to "/soap/<method>" with the given header lines (Host among them
    // when wanted) and the body.
    HttpReply Post(const std::string& method, const std::string& headers, const std::string& body) const {
        return www::test::RawExchange(m_webPort, "POST /soap/" + method + " HTTP/1.1\r\n" + headers +
                                                     "Content-Length: " + std::to_string(body.size()) +
                                                     "\r\nConnection: close\r\n\r\n" + body,
                                      30000);
    }
};

std::string ClockRequest(int minute) {
    return Enveloped("<SetSystemTime UpdateInterval=\"0\" DateTime=\"2024-03-01T10:" +
                     std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00Z\"/>");
}

TEST_F(CrossSiteTest, OnlyTheRuntimesOwnPagesAndPagelessClientsSetTheClock) {
    const std::string self = "127.0.0.1:" + Port();
    struct Case {
        std::string headers;
        bool allowed;
    };
    const Case cases[] = {
        // The tool and SOAP clients: no Origin, no Referer, any Host or none.
        {"", true},
        {"Host: " + self + "\r\n", true},
        {"Host: rebound.example:" + Port() + "\r\n", true},
        // The runtime's own pages, under every name it may be reached by.
        {"Host: " + self + "\r\nOrigin: http://" + self + "\r\n", true},
        {"Host: LOCALHOST:" + Port() + "\r\nOrigin: http://localhost:" + Port() + "\r\n", true},
        {"Host: [::1]:" + Port() + "\r\nOrigin: http://[::1]:" + Port() + "\r\n", true},
        {"Host: " + std::string(kConfiguredName) + ":" + Port() + "\r\nOrigin: http://" + kConfiguredName + ":" +
             Port() + "\r\n",
         true},
        {"Host: " + self + "\r\nReferer: http://" + self + "/users.html?x=1\r\n", true},
        // The Origin decides when there is one.
        {"Host: " + self + "\r\nOrigin: http://" + self + "\r\nReferer: http://127.0.0.1:9/\r\n", true},
        // Pages of other sites: another port, another address, another scheme, an opaque origin.
        {"Host: " + self + "\r\nOrigin: http://127.0.0.1:9\r\n", false},
        {"Host: " + self + "\r\nOrigin: http://127.0.0.2:" + Port() + "\r\n", false},
        {"Host: " + self + "\r\nOrigin: https://" + self + "\r\n", false},
        {"Host: " + self + "\r\nOrigin: null\r\n", false},
        {"Origin: http://127.0.0.1:9\r\n", false},
        {"Host: " + self + "\r\nReferer: http://127.0.0.1:9/page.html\r\n", false},
        {"Host: " + self + "\r\nReferer: http://user@" + self + "/\r\n", false},
        // A name rebound to this host: the page's origin is the name it was loaded from.
        {"Host: rebound.example:" + Port() + "\r\nOrigin: http://rebound.example:" + Port() + "\r\n", false},
        {"Host: rebound.example:" + Port() + "\r\nReferer: http://rebound.example:" + Port() + "/a\r\n", false},
    };
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int minute = static_cast<int>(i);
        const HttpReply reply = Post("SetSystemTime", cases[i].headers, ClockRequest(minute));
        EXPECT_EQ(reply.status, cases[i].allowed ? 200 : 403) << cases[i].headers;
        if (cases[i].allowed) {
            expected.push_back("SetLocalTime 2024-03-01 10:" + std::string(minute < 10 ? "0" : "") +
                               std::to_string(minute) + ":00");
        }
    }
    EXPECT_EQ(HostActions(), expected);
}

TEST_F(CrossSiteTest, AnotherSitesPageCannotRebootTheHost) {
    const std::string reboot = Enveloped("<SetCommand nActionID=\"1\"/>");
    // What a page of any site sends with fetch(..., {mode: "no-cors"}).
    EXPECT_EQ(Post("SetCommand", "Host: 127.0.0.1:" + Port() + "\r\nOrigin: http://attacker.example\r\n"
                                 "Content-Type: text/plain;charset=UTF-8\r\n",
                   reboot)
                  .status,
              403);
    // A Referer of another site on a changing method, also without the Origin.
    EXPECT_EQ(Post("SetCommand", "Host: 127.0.0.1:" + Port() + "\r\nReferer: http://attacker.example/\r\n", reboot)
                  .status,
              403);
    EXPECT_EQ(Admin("GetFirmWareInfo", "").status, 200);
    std::this_thread::sleep_for(300ms);  // a reboot would be recorded at once
    EXPECT_TRUE(HostActions().empty());

    EXPECT_EQ(Post("SetCommand", "Host: 127.0.0.1:" + Port() + "\r\n", reboot).status, 200);
    EXPECT_TRUE(WaitUntil([&] { return HostActions() == std::vector<std::string>{"Reboot"}; }, 5s));
}

TEST_F(CrossSiteTest, AForeignOriginReadsNothingAndAForeignRefererOnlyWhatIsPublic) {
    const std::string rebound = "Host: rebound.example:" + Port() + "\r\n";
    // DNS rebinding: the page's own origin, but a name this server does not answer to.
    const HttpReply config = Post("GetConfig", rebound + "Origin: http://rebound.example:" + Port() + "\r\n", "");
    EXPECT_EQ(config.status, 403);
    EXPECT_EQ(config.body.find("KVZ"), std::string::npos);
    const HttpReply page = www::test::RawExchange(
        m_webPort, "GET /login.html HTTP/1.1\r\nHost: 127.0.0.1:" + Port() +
                       "\r\nOrigin: http://127.0.0.1:9\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(page.status, 403);
    // A reading method answers a Referer of another site as any other client.
    EXPECT_EQ(Post("GetSystemTime", "Host: 127.0.0.1:" + Port() + "\r\nReferer: http://attacker.example/\r\n", "")
                  .status,
              200);
    EXPECT_EQ(Post("GetConfig", rebound, "").body.find("<KVZ") != std::string::npos, true)
        << "clients that name no page are served as before";
}

}  // namespace
}  // namespace velmora::testing
