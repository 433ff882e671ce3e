// The web layer over real HTTP: routes, exact reply bytes, the page gate, ports.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "common/profile_store.h"
#include "common/run_log.h"
#include "web/web_server_thread.h"
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

const std::string kGetStatus = "<GetStatus ClientRequestHandle=\"42\"/>";

TEST_F(WwwServerTest, GetStatusAnswersOnAllThreeRoutes) {
    const std::string body = Envelope(kGetStatus);
    const std::string url = "http://127.0.0.1:" + std::to_string(m_port);
    // The first route takes the method from the SOAPAction header, the other two from the last
    // part of the path. The same body must give the same answer on all of them.
    const std::vector<std::vector<std::string>> routes = {
        {"-H", std::string("SOAPAction: \"") + kXmlDa + "GetStatus\"", url + "/soap"},
        {url + "/soap/GetStatus"},
        {url + "/goform/GetStatus"},
    };
    for (const auto& route : routes) {
        std::vector<std::string> args = {"--data-binary", body};
        args.insert(args.end(), route.begin(), route.end());
        const std::string reply = RunCurl(args);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(reply.c_str())) << route.back() << ": " << reply;
        // The lookups go by literal prefixed names, so the reply has to use the soap prefix as
        // well as the right structure.
        const pugi::xml_node response = document.child("soap:Envelope").child("soap:Body").child("GetStatusResponse");
        EXPECT_STREQ(response.attribute("xmlns").value(), kXmlDa);
        // The request's handle has to come back, which shows that the body was read and not just
        // the route.
        EXPECT_STREQ(response.child("GetStatusResult").attribute("ClientRequestHandle").value(), "42");
        EXPECT_STREQ(response.child("GetStatusResult").attribute("ServerState").value(), "running");
        const pugi::xml_node status = response.child("Status");
        EXPECT_STREQ(status.attribute("ProductVersion").value(), "VelmoraRunTime");
        EXPECT_STREQ(status.child_value("StatusInfo"), "Running");
        EXPECT_STREQ(status.child_value("VendorInfo"), "Velmora test vendor");
        EXPECT_STREQ(status.child_value("SupportedInterfaceVersions"), "XML_DA_Version_1_0");
    }
}

TEST_F(WwwServerTest, ReplyHeaderBlockIsExactAndCountsUtf8Bytes) {
    const std::string request = Envelope(
        "<Read><Options ReturnItemName=\"true\"/><ItemList><Items ItemName=\"Ölstand°\"/></ItemList></Read>");
    const HttpReply reply = RawExchange(m_port, PostRequest("/soap/Read", request));
    ASSERT_TRUE(reply.complete) << reply.raw;
    // The whole block is compared, so the order of the lines and the missing blank after
    // "Content-Type:" are part of the expectation. The length is taken from the body's bytes.
    EXPECT_EQ(reply.head,
              "HTTP/1.1 200 OK\r\nCache-Control: no-cache, no-store, must-revalidate\r\n"
              "Content-Type:text/xml; charset=utf-8\r\nContent-Length: " +
                  std::to_string(reply.body.size()) + "\r\n");
    EXPECT_NE(reply.body.find("ItemName=\"Ölstand°\""), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope", 0), 0u);
    // The name has more bytes than characters, so a character count would be short.
    EXPECT_GT(reply.body.size(), std::string_view("Ölstand°").size());
}

TEST_F(WwwServerTest, CookieTextComesBackInSetCookie) {
    const HttpReply reply =
        RawExchange(m_port, PostRequest("/soap/GetStatus", Envelope(kGetStatus), "Cookie: username=alice; lang=en\r\n"));
    // The cookie line has to stand directly before Content-Length, which a lookup by header name
    // would not show.
    EXPECT_NE(reply.head.find("\r\nSet-Cookie: username=alice; lang=en\r\nContent-Length: "), std::string::npos)
        << reply.head;
}

TEST_F(WwwServerTest, ToolRequestWithoutHostIsAnsweredInFull) {
    const std::string body = Envelope(
        "<Read><Options ReturnErrorText=\"false\" ReturnItemTime=\"false\" ReturnItemName=\"true\" "
        "ClientRequestHandle=\"\"/><ItemList><Items ItemName=\"Level\" ClientItemHandle=\"1\"/>"
        "<Items ItemName=\"Modbus.Ch1.Dev1.Temp\" ClientItemHandle=\"2\"/></ItemList></Read>");
    // The request line carries a full URL and there is no Host line, so it is written by hand
    // here; PostRequest would add one.
    const std::string request = "POST http://127.0.0.1:" + std::to_string(m_port) +
                                "/soap HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\nSOAPAction: \"" + kXmlDa + "Read\"\r\n\r\n" + body;
    const HttpReply reply = RawExchange(m_port, request);
    ASSERT_TRUE(reply.complete) << reply.raw;
    EXPECT_EQ(reply.status, 200);
    const auto document = Xml(reply);
    const pugi::xpath_node_set items = document->select_nodes("//RItemList/Items");
    ASSERT_EQ(items.size(), 2u);
    // Results are matched by position: the values have to come back in the order in which the
    // items were asked for.
    EXPECT_STREQ(items[0].node().child_value("Value"), "5");
    EXPECT_STREQ(items[1].node().child_value("Value"), "21.5");
}

TEST_F(WwwServerTest, KeepAliveConnectionCarriesSeveralRequests) {
    // All rounds share one connection. If the server left bytes of a body unread or sent a wrong
    // length, the next round would go out of step.
    CHttpConnection connection(m_port);
    for (int i = 0; i < 3; ++i) {
        const HttpReply reply = connection.Exchange(PostRequest("/soap/GetStatus", Envelope(kGetStatus)));
        ASSERT_TRUE(reply.complete) << i;
        EXPECT_NE(reply.body.find("GetStatusResponse"), std::string::npos);
    }
}

TEST_F(WwwServerTest, ExpectContinueIsAnsweredBeforeTheBody) {
    // curl sends "Expect: 100-continue" for bodies above 1 KiB and waits for the answer.
    std::string items;
    // Forty items of 46 or 47 bytes make 1870 bytes before the envelope is added, well above the
    // size at which curl starts to wait.
    for (int i = 0; i < 40; ++i) items += "<Items ItemName=\"Level\" ClientItemHandle=\"" + std::to_string(i) + "\"/>";
    const std::string body = Envelope("<Read><ItemList>" + items + "</ItemList></Read>");
    const auto started = std::chrono::steady_clock::now();
    const std::string reply = RunCurl({"-H", "Expect: 100-continue", "--expect100-timeout", "5", "--data-binary", body,
                                       "http://127.0.0.1:" + std::to_string(m_port) + "/soap/Read"});
    // Without an interim answer curl would send the body after its own timeout of 5 s and the
    // request would still succeed. Finishing in under 4 s is what shows that the server answered.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(reply.c_str())) << reply;
    EXPECT_EQ(document.select_nodes("//RItemList/Items").size(), 40u);
}

TEST_F(WwwServerTest, PostBodyIsNeverJoinedWithTheQuery) {
    // The query holds text that would spoil the XML if it were added to the body.
    const HttpReply reply = RawExchange(m_port, PostRequest("/soap/GetStatus?x=<y>", Envelope(kGetStatus)));
    EXPECT_NE(reply.body.find("ClientRequestHandle=\"42\""), std::string::npos) << reply.raw;
    // A GET hands its query to the method: here a text that is no XML.
    const HttpReply get = RawExchange(m_port, "GET /goform/GetStatus?abc HTTP/1.1\r\nHost: a\r\n\r\n");
    EXPECT_EQ(get.status, 500);
    EXPECT_NE(get.body.find("not well-formed"), std::string::npos) << get.raw;
}

TEST_F(WwwServerTest, DispatcherErrorsUseTheServerPage) {
    struct Case {
        std::string request;
        std::string text;
    };
    // A SOAPAction without a slash names no method, while "urn:x/Foo" gives Foo, the part after
    // the slash, and the header's own name may be in small letters. Method names are matched in
    // exact case, so "read" is not "Read". A name taken from the path is escaped before it goes
    // into the page.
    const std::vector<Case> cases = {
        {PostRequest("/soap", "x"), "Missing form name"},
        {PostRequest("/soap", "x", "SOAPAction: \"Read\"\r\n"), "Missing form name"},
        {PostRequest("/soap", "x", "soapaction: \"urn:x/Foo\"\r\n"), "Form Foo is not defined"},
        {PostRequest("/goform/GetUserList", "x"), "Form GetUserList is not defined"},
        {PostRequest("/soap/read", "x"), "Form read is not defined"},
        {PostRequest("/goform/<b>", "x"), "Form &lt;b&gt; is not defined"},
    };
    for (const Case& c : cases) {
        const HttpReply reply = RawExchange(m_port, c.request);
        // These errors arrive with status 200, so the text in the page is the only sign of them.
        EXPECT_EQ(reply.status, 200) << c.request;
        EXPECT_EQ(HeaderOf(reply, "Server"), "Tessaly-Webs");
        EXPECT_NE(reply.body.find(c.text), std::string::npos) << reply.raw;
    }
}

TEST_F(WwwServerTest, PageGateRedirectsPagesAndProjectFilesWithoutASession) {
    WriteFile("site.ZVP", "<KVZ/>");
    struct Case {
        std::string path;
        std::string cookie;
        int status;
    };
    // Login page and image are open to anyone, while pages and the project file need a live token.
    // Both spellings with escapes have to be caught: "%68" decodes to h, so "/page.%68tml" is
    // "/page.html", and "%48" decodes to H, which gives "/PAGE.HTML".
    const std::vector<Case> cases = {
        {"/", "", 302},
        {"/login.html", "", 200},
        {"/logo.png", "", 200},
        {"/page.html", "", 302},
        {"/page.html", "VelmoraSession=bad-token", 302},
        // A cookie that names a user is no login.
        {"/page.html", "username=alice", 302},
        {"/page.html", "lang=en; VelmoraSession=live-token", 200},
        {"/secret.HTM", "", 302},
        {"/secret.HTM", "VelmoraSession=live-token", 200},
        // The gate judges the decoded, normalised path in any letter case.
        {"/page.%68tml", "", 302},
        {"/x/../page.html", "", 302},
        {"/PAGE.%48TML", "", 302},
        {"/site.ZVP", "", 302},
        {"/site.ZVP", "VelmoraSession=live-token", 200},
    };
    for (const Case& c : cases) {
        const std::string cookie = c.cookie.empty() ? "" : "Cookie: " + c.cookie + "\r\n";
        const HttpReply reply =
            RawExchange(m_port, "GET " + c.path + " HTTP/1.1\r\nHost: gw.local:81\r\nConnection: close\r\n" + cookie + "\r\n");
        EXPECT_EQ(reply.status, c.status) << c.path << " " << c.cookie;
        EXPECT_EQ(HeaderOf(reply, "Server"), "Tessaly-Webs") << c.path;
        if (c.status == 302) {
            // The address is built from the request's Host header, port included, and not from the
            // port the server is bound to, so it also holds behind a forwarded port.
            EXPECT_EQ(HeaderOf(reply, "Location"), "http://gw.local:81/login.html");
        }
    }
}

TEST_F(WwwServerTest, TheSessionTokenIsNeverEchoedInSetCookie) {
    // Removing the token must leave a well-formed rest: from "a=1; VelmoraSession=live-token; b=2"
    // the reply keeps "a=1; b=2", with a single separator. When nothing else was sent, no line
    // remains.
    const struct {
        const char* sent;
        const char* echoed;  // empty: no Set-Cookie line
    } cases[] = {
        {"VelmoraSession=live-token", ""},
        {"VelmoraSession=live-token; lang=en", "lang=en"},
        {"a=1; VelmoraSession=live-token; b=2", "a=1; b=2"},
    };
    for (const auto& c : cases) {
        const HttpReply reply = RawExchange(
            m_port, PostRequest("/soap/GetStatus", Envelope(kGetStatus), std::string("Cookie: ") + c.sent + "\r\n"));
        EXPECT_EQ(HeaderOf(reply, "Set-Cookie"), c.echoed) << c.sent;
        // Searches the whole header block, so the token may not turn up under another header
        // either.
        EXPECT_EQ(reply.head.find("live-token"), std::string::npos) << reply.head;
    }
}

TEST_F(WwwServerTest, SoapRepliesCarryNoServerLine) {
    const HttpReply reply = RawExchange(m_port, PostRequest("/soap/GetStatus", Envelope(kGetStatus)));
    // Pages and dispatcher errors do name the server, so the two kinds of reply must not share one
    // header routine unchanged.
    EXPECT_EQ(HeaderOf(reply, "Server"), "");
}

// The port field stays zero, so the system picks a free port, and getsockname then reports which.
// The socket keeps listening until the caller closes the descriptor, which is what holds the port.
int ListenOnFreePort(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 1);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Runs the server thread against a settings folder of its own and collects what it logs. The log
// may be written from other threads, so m_log is reached under m_mutex.
class WebServerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_config = std::filesystem::temp_directory_path() / ("velmora-www-cfg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_config);
        // Has to be set before the first setting is written, so that the test's values go to the
        // temporary folder and not to the user's own configuration.
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        WriteRegString(kRunTimeCompany, kRunTimeApplication, kWebServerSection, kBindAddressSetting, "127.0.0.1");
        SetRunLogSink([this](int, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_log.push_back(text);
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it is taken out before the fixture goes
        // away.
        SetRunLogSink({});
        std::error_code ignored;
        std::filesystem::remove_all(m_config, ignored);
    }
    std::vector<std::string> Log() {
        // Hands out a copy made under the lock, so a test can search it while lines are still
        // being added.
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    // The lines the web server logged about itself.
    std::vector<std::string> WebServerLines() {
        std::vector<std::string> lines;
        for (const std::string& line : Log()) {
            // The colon matters: "Web server listening on port" lacks it and is therefore not
            // counted here.
            if (line.rfind("Web server: ", 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    std::filesystem::path m_config;
    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

TEST_F(WebServerThreadTest, TakenPortMovesToTheNextAndIsLogged) {
    int port = 0;
    // Holds the port for the whole test, so the server cannot get its first choice.
    const int blocker = ListenOnFreePort(port);
    // Written before Start, so that the thread finds the limit among its settings when it sets up
    // the server.
    WriteRegDword(kRunTimeCompany, kRunTimeApplication, kWebServerSection, kMaxBodySetting, 100);
    CFormTable forms;
    forms.Define("Echo", [](CWebRequest& request, const std::string&, const std::string& text) {
        request.SendKitReply(200, "text/plain", text);
    });
    CWebServerThread thread(forms);
    thread.SetPort(port);
    ASSERT_TRUE(thread.Start());
    const int bound = thread.BoundPort();
    // The next five ports may be tried, and others on the machine may be busy too, so the test
    // accepts a range and not exactly port + 1.
    EXPECT_GT(bound, port);
    EXPECT_LE(bound, port + 5);
    const std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Web server listening on port " + std::to_string(bound)), log.end());
    // One clear line, none about each port it could not open.
    EXPECT_EQ(WebServerLines(), std::vector<std::string>{"Web server: port " + std::to_string(port) +
                                                         " is in use; web pages on " + std::to_string(bound)});

    // The limit is inclusive: a body of 100 bytes is echoed in full and one of 101 is refused with
    // 413.
    EXPECT_EQ(RawExchange(bound, PostRequest("/goform/Echo", std::string(100, 'a'))).body, std::string(100, 'a'));
    EXPECT_EQ(RawExchange(bound, PostRequest("/goform/Echo", std::string(101, 'a'))).status, 413);
    thread.Stop();
    // A stopped server reports port 0, not the port it last had.
    EXPECT_EQ(thread.BoundPort(), 0);
    close(blocker);
}

// Listeners on six consecutive loopback ports; empty when none were found free.
std::vector<int> ListenOnSixPorts(int& first) {
    // The system picks the first port, and one of the five after it may be in use, so a failed run
    // starts over from a new first port, up to 20 times.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::vector<int> blockers{ListenOnFreePort(first)};
        for (int port = first + 1; port <= first + 5; ++port) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
                close(fd);
                // One gap makes this run useless, so the rest is not tried. The short list is then
                // closed below before the next attempt.
                break;
            }
            blockers.push_back(fd);
        }
        // The open descriptors pass to the caller, who has to close them; first then holds the
        // lowest of the six ports.
        if (blockers.size() == 6) return blockers;
        for (int fd : blockers) close(fd);
    }
    return {};
}

TEST_F(WebServerThreadTest, NoFreePortInTheRangeIsLogged) {
    int first = 0;
    const std::vector<int> blockers = ListenOnSixPorts(first);
    // Busy neighbouring ports are a matter of the machine and not of the server, so the test is
    // skipped and not failed.
    if (blockers.empty()) GTEST_SKIP() << "no six free consecutive ports";
    CFormTable forms;
    CWebServerThread thread(forms);
    thread.SetPort(first);
    EXPECT_FALSE(thread.Start());
    const std::vector<std::string> log = Log();
    // The server tries its own port and the five after it, so for a first port of 40000 the line
    // would name 40000 - 40005.
    const std::string expected =
        "Couldn't open a socket on ports " + std::to_string(first) + " - " + std::to_string(first + 5);
    EXPECT_NE(std::find(log.begin(), log.end(), expected), log.end());
    // The range message starts with other words and so does not count here; a notice about moving
    // to another port would, and none was opened.
    EXPECT_EQ(WebServerLines(), std::vector<std::string>{}) << "only the line about the range";
    for (int b : blockers) close(b);
}

}  // namespace
}  // namespace velmora::www::test
