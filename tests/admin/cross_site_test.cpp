// Requests that browsers send for pages of other sites (Origin, Referer), for
// their images, scripts and frames (GET), and for names rebound to this host,
// against the real runtime: the clock and reboot reach the recording host only
// by POST, from the runtime's own pages or from clients that name no page at
// all, under one of the runtime's own names.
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

// A request text in a URL query as a browser sends it.
std::string InQuery(const std::string& text) {
    std::string query;
    for (const char c : text) {
        switch (c) {
        case ' ': query += "%20"; break;
        case '"': query += "%22"; break;
        case '<': query += "%3C"; break;
        case '>': query += "%3E"; break;
        case '\r': query += "%0D"; break;
        case '\n': query += "%0A"; break;
        default: query += c;
        }
    }
    return query;
}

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
        // The tool and SOAP clients: no Origin, no Referer, one of the runtime's names or no Host.
        {"", true},
        {"Host: " + self + "\r\n", true},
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
        {"Host: rebound.example:" + Port() + "\r\n", false},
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
}

TEST_F(CrossSiteTest, NoGetChangesTheGateway) {
    const std::string self = "Host: 127.0.0.1:" + Port() + "\r\n";
    const std::string serial = Enveloped("<SetSerialPortParameter><SerialPort><Items Name=\"COM1\" Mode=\"1\"/>"
                                         "</SerialPort></SetSerialPortParameter>");
    // What an image, link, script or frame of any page asks for: a GET, often
    // without Origin or Referer, the request text in the query.
    const std::string targets[] = {
        "/soap/SetSerialPortParameter",
        "/goform/SetSerialPortParameter",
        "/soap/SetSerialPortParameter?" + InQuery(serial),
        "/soap/SetCommand?" + InQuery(Enveloped("<SetCommand nActionID=\"0\"/>")),
        "/goform/SetSystemTime?" + InQuery(ClockRequest(1)),
        "/soap/SetParameter?" +
            InQuery("<Parameter><SerialPort><Port Name=\"COM1\" Mode=\"1\"/></SerialPort></Parameter>"),
        "/goform/DeleteAllHistory?" + InQuery(Enveloped("<DeleteAllHistory ItemName=\"Counter\"/>")),
        "/goform/AddUser?" +
            InQuery("<AddUser><User Name=\"intruder\" Password=\"pw\" Purview=\"Administrator\"/></AddUser>"),
        "/goform/GetUser?" + InQuery("<GetUser><User Name=\"admin\" Password=\"pw\"/></GetUser>"),
        "/soap/Write?" +
            InQuery(www::test::Envelope("<Write><ItemList><Items ItemName=\"Counter\"><Value>9</Value></Items>"
                                        "</ItemList></Write>")),
    };
    const std::string ownPage = self + "Referer: http://127.0.0.1:" + Port() + "/users.html\r\n";
    for (const std::string& target : targets) {
        for (const std::string& headers : {self, std::string(), ownPage}) {
            const HttpReply reply = www::test::RawExchange(
                m_webPort, "GET " + target + " HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n", 30000);
            EXPECT_EQ(reply.status, 405) << target << "\n" << headers;
            EXPECT_EQ(www::test::HeaderOf(reply, "Allow"), "POST") << target;
        }
    }
    EXPECT_FALSE(m_runtime.WaitForOutput("Web server stopped", 1s)) << "the runtime kept running";
    EXPECT_EQ(ReadValue("Counter"), "7");
    EXPECT_EQ(HistorySql("SELECT count(*) FROM TagList WHERE Name = 'Counter';"), "3\n");
    EXPECT_TRUE(HostActions().empty());

    // The same change by POST is served, and ends the runtime as it always did.
    EXPECT_EQ(Post("SetSerialPortParameter", self, serial).status, 200);
    EXPECT_TRUE(EndsCleanly());
}

TEST_F(CrossSiteTest, ARenamedHostReadsNoConfigurationButXmlDaStillServesIt) {
    const std::string rebound = "Host: rebound.example:" + Port() + "\r\n";
    const char* methods[] = {"GetConfig", "GetConfigFile", "GetNetWorkParameter", "GetSerialPortParameter",
                             "GetBrowseList", "GetHistoryList"};
    // A page of the rebound name reads with same-origin GETs and POSTs; without a page, a client sends neither.
    const std::string headers[] = {
        rebound,
        rebound + "Referer: http://rebound.example:" + Port() + "/attack.html\r\n",
        rebound + "Origin: http://rebound.example:" + Port() + "\r\n",
    };
    for (const char* method : methods) {
        for (const std::string& header : headers) {
            for (const char* verb : {"GET", "POST"}) {
                const HttpReply reply = www::test::RawExchange(
                    m_webPort, std::string(verb) + " /goform/" + method + " HTTP/1.1\r\n" + header +
                                   "Content-Length: 0\r\nConnection: close\r\n\r\n",
                    30000);
                EXPECT_EQ(reply.status, 403) << verb << " " << method << "\n" << header;
                EXPECT_EQ(reply.body.find(std::string(method) + "Response"), std::string::npos) << method;
                EXPECT_EQ(reply.body.find("KVZ"), std::string::npos) << method;
            }
        }
        // Under one of its own names the runtime answers as before.
        EXPECT_EQ(Post(method, "Host: localhost:" + Port() + "\r\n", "").status, 200) << method;
    }
    // SOAP clients may reach XML-DA under any name.
    const std::string body = www::test::Envelope(ReadRequest(ItemXml("Counter")));
    const HttpReply read = www::test::RawExchange(
        m_webPort, "POST /soap HTTP/1.1\r\n" + rebound + www::test::SoapActionHeader("Read") +
                       "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    EXPECT_EQ(read.status, 200);
    EXPECT_STREQ(Xml(read)->select_node("//RItemList/Items").node().child_value("Value"), "7");
}

}  // namespace
}  // namespace velmora::testing
