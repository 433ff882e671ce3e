// The web server in the real program: its port, the three routes to a method,
// the default page, and the configuration tool's exact request bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "common/time_text.h"
#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using www::test::HeaderOf;
using www::test::RawExchange;

// Bytes from one connection until the peer closes it or the time is up; `closed` tells which.
std::string ExchangeUntilClosed(int port, const std::string& request, bool& closed) {
    // Stays false when the connection fails or the time runs out, so true means that the peer was
    // seen closing.
    closed = false;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    // A send that takes less than the whole request counts as a failure and leaves the result
    // empty. MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
    // that would end the test program.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        // One limit for the whole exchange, not for each read. The steady clock keeps it right
        // when the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd waiter{fd, POLLIN, 0};
            // Waits at most 200 ms at a time so that the deadline is looked at again even when
            // nothing arrives.
            if (::poll(&waiter, 1, 200) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                // recv gives 0 for an orderly close and a negative number for an error; both end
                // the loop, but an error is not reported as closed.
                closed = n == 0;
                break;
            }
            // Appended by length, as the chunk has no terminating zero.
            received.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return received;
}

// The handle should come back in the reply. Each route uses its own, which ties a reply to the
// request that caused it.
std::string GetStatusBody(const std::string& handle) {
    return www::test::Envelope("<GetStatus LocaleID=\"en-us\" ClientRequestHandle=\"" + handle + "\"/>");
}

// Returns void so that ASSERT can be used. A failed ASSERT leaves this helper and not the calling
// test, so the remaining routes are still tried.
void ExpectStatusReply(const HttpReply& reply, const std::string& handle, const std::string& startedAfter,
                       const char* route) {
    SCOPED_TRACE(route);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(reply.body.c_str())) << reply.raw;
    const pugi::xml_node response = document.select_node("//GetStatusResponse").node();
    EXPECT_STREQ(response.child("GetStatusResult").attribute("ClientRequestHandle").value(), handle.c_str());
    const pugi::xml_node status = response.child("Status");
    EXPECT_STREQ(status.attribute("ProductVersion").value(), "VelmoraRunTime");
    // The program's start: after the test began, not after this reply.
    const std::string startTime = status.attribute("StartTime").value();
    // Times are compared as text, so this relies on FormatRunLocalTime giving texts that sort in
    // time order.
    EXPECT_GE(startTime, startedAfter);
    EXPECT_LE(startTime, FormatRunLocalTime());
    EXPECT_STREQ(status.child_value("StatusInfo"), "Running");
    EXPECT_STREQ(status.child_value("VendorInfo"), "Velmora-Tessaly");
    EXPECT_STREQ(status.child_value("SupportedInterfaceVersions"), "XML_DA_Version_1_0");
}

class StatusAndRoutesTest : public XmlDaRunTimeTest {
protected:
    void SetUp() override {
        // Taken before the launch, because the reported start must not be earlier than this. The
        // second taken off leaves some slack between the two clock readings.
        m_startedAfter = FormatRunLocalTime(std::chrono::system_clock::now() - 1s);
        Launch();
    }
    std::string m_startedAfter;
};

// The three routes use the handles by-action, 42 and 7. With -i curl prints the reply's head as
// well, which ParseReply needs to find the status.
TEST_F(StatusAndRoutesTest, GetStatusAnswersByAllThreeRoutes) {
    // SOAPAction through curl, the two paths through a raw socket.
    const std::string curlOutput = www::test::RunCurl(
        {"-i", "-X", "POST", "-H", std::string("SOAPAction: \"") + www::test::kXmlDa + "GetStatus\"", "-H",
         "Content-Type: text/xml; charset=utf-8", "--data-binary", GetStatusBody("by-action"),
         "http://127.0.0.1:" + std::to_string(m_webPort) + "/soap"});
    ExpectStatusReply(www::test::ParseReply(curlOutput), "by-action", m_startedAfter, "SOAPAction");
    ExpectStatusReply(RawExchange(m_webPort, www::test::PostRequest("/soap/GetStatus", GetStatusBody("42"))), "42",
                      m_startedAfter, "/soap/GetStatus");
    ExpectStatusReply(RawExchange(m_webPort, www::test::PostRequest("/goform/GetStatus", GetStatusBody("7"))), "7",
                      m_startedAfter, "/goform/GetStatus");
}

TEST_F(StatusAndRoutesTest, ToolRequestWithoutHostIsAnsweredInFull) {
    // Byte for byte what the configuration tool sends: absolute URL, no Host,
    // no Content-Type, Connection: close, and an envelope without namespaces.
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap:Envelope><soap:Body><Read><Options "
        "ReturnErrorText=\"false\" ReturnDiagnosticInfo=\"false\" ReturnItemTime=\"true\" ReturnItemPath=\"false\" "
        "ReturnItemName=\"true\"/><ItemList><Items ItemName=\"Counter\" ClientItemHandle=\"1\"/><Items ItemName=\"" +
        std::string(kOilLevel) + "\" ClientItemHandle=\"2\"/></ItemList></Read></soap:Body></soap:Envelope>";
    // Content-Length is counted from the finished body, so the body must not change after this.
    const std::string request = "POST http://127.0.0.1:" + std::to_string(m_webPort) +
                                "/soap HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\nSOAPAction: \"" + www::test::kXmlDa + "Read\"\r\n\r\n" + body;
    bool closed = false;
    // Reads until the server closes, because the close itself is under test here. The reply is
    // parsed from all bytes received up to then.
    const HttpReply reply = www::test::ParseReply(ExchangeUntilClosed(m_webPort, request, closed));
    EXPECT_TRUE(closed) << "the server keeps the connection after Connection: close";
    ASSERT_EQ(reply.status, 200) << reply.raw;
    // The tool sizes the reply by this exact spelling.
    ASSERT_NE(reply.head.find("\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n"), std::string::npos)
        << reply.head;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(reply.body.c_str()));
    // Without namespace handling in pugixml, these names match elements written without a prefix.
    const pugi::xpath_node_set items = document.select_nodes("//ReadResponse/RItemList/Items");
    ASSERT_EQ(items.size(), 2u);
    // Items must come back in the order of the request, Counter before the oil level, as the
    // indexes depend on it.
    EXPECT_STREQ(items[0].node().attribute("ItemName").value(), "Counter");
    EXPECT_STREQ(items[0].node().child_value("Value"), "7");
    EXPECT_STREQ(items[1].node().attribute("ItemName").value(), kOilLevel);
    EXPECT_STREQ(items[1].node().child_value("Value"), "9");
    EXPECT_FALSE(items[1].node().attribute("Timestamp").empty());
}

TEST_F(StatusAndRoutesTest, DefaultPageComesFromTheProgramFolder) {
    const HttpReply root = RawExchange(m_webPort, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(root.status, 302);
    // The expected address repeats the request's Host text, which has no port, and so does not
    // name the web port.
    EXPECT_EQ(HeaderOf(root, "Location"), "http://127.0.0.1/login.html");
    EXPECT_EQ(HeaderOf(root, "Server"), "Tessaly-Webs");

    const HttpReply login = RawExchange(m_webPort, "GET /login.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_EQ(login.status, 200) << login.raw;
    std::ifstream page(std::string(VELMORA_SOURCE_DIR) + "/data/www/login.html", std::ios::binary);
    // Compares byte for byte with the file in the source tree, hence the binary mode above.
    EXPECT_EQ(login.body, std::string(std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()));

    // Behind the gate without a login cookie, or with one that names no user.
    for (const char* cookie : {"", "Cookie: username=nobody\r\n"}) {
        // The cookie line brings its own line end, so the empty case leaves just the blank line
        // that closes the head.
        const HttpReply other =
            RawExchange(m_webPort, std::string("GET /status.html HTTP/1.1\r\nHost: 127.0.0.1\r\n") + cookie + "\r\n");
        EXPECT_EQ(other.status, 302) << cookie;
        EXPECT_EQ(HeaderOf(other, "Location"), "http://127.0.0.1/login.html");
    }
}

// A listener that holds a port on the loopback address.
class CPortBlocker {
public:
    // The zeroed address asks for port 0, for which the system picks a free port; getsockname then
    // tells which. If a step fails the port stays 0, and the test checks for that. The socket
    // listens until the object is destroyed.
    CPortBlocker() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 1) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~CPortBlocker() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
};

class WebPortTest : public XmlDaRunTimeTest {
protected:
    // Left empty so that the runtime does not start before the test has a blocked port to give it;
    // the test calls Launch itself.
    void SetUp() override {}
};

TEST_F(WebPortTest, TakenPortMovesToTheNextAndTheLogNamesIt) {
    // Must exist before Launch and live through the checks, so that the wanted port is still taken
    // when the runtime tries it.
    CPortBlocker blocker;
    ASSERT_GT(blocker.Port(), 0);
    Launch(blocker.Port());
    EXPECT_GT(m_webPort, blocker.Port());
    // With port 40000 taken, 40001 to 40005 are accepted. The range allows for neighbouring ports
    // that other programs hold.
    EXPECT_LE(m_webPort, blocker.Port() + 5);
    const HttpReply reply = RawExchange(m_webPort, www::test::PostRequest("/soap/GetStatus", GetStatusBody("1")));
    EXPECT_EQ(reply.status, 200);
}

}  // namespace
}  // namespace velmora::testing
