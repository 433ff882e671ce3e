// The web port under many connections, with the runtime's default web server
// settings: clients that stop half-way through a request, idle connections
// from one address, and many keep-alive clients at once, must not keep a valid
// request from another address waiting.
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using www::test::CHttpConnection;

constexpr auto kMostWait = 1s;

std::string GetStatusRequest() {
    return www::test::PostRequest("/soap", www::test::Envelope("<GetStatus ClientRequestHandle=\"s\"/>"),
                                  www::test::SoapActionHeader("GetStatus"));
}

// A request line and some headers, never the blank line that ends them.
constexpr const char* kHalfHeader = "POST /soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n";

// The address of the clients that load the port; the valid requests come from 127.0.0.1.
constexpr const char* kLoadAddress = "127.0.0.2";

class ConnectionLoadTest : public XmlDaRunTimeTest {
protected:
    // How long one GetStatus on a new connection takes to be answered.
    Clock::duration TimedGetStatus() const {
        const auto started = Clock::now();
        const www::test::HttpReply reply = www::test::RawExchange(m_webPort, GetStatusRequest(), 20000);
        EXPECT_EQ(reply.status, 200) << reply.raw;
        return Clock::now() - started;
    }
};

TEST_F(ConnectionLoadTest, HalfOpenClientsThatReconnectDoNotHoldUpAValidRequest) {
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    // 100 clients that each send half a header, and open a new connection as
    // soon as the server drops theirs.
    std::vector<std::thread> clients;
    for (int i = 0; i < 100; ++i) {
        clients.emplace_back([&] {
            while (!stop) {
                CHttpConnection connection(m_webPort, kLoadAddress);
                if (!connection.Send(kHalfHeader)) continue;
                ++opened;
                // The reply to an unfinished request is the server closing it.
                connection.Exchange("", 10000);
            }
        });
    }
    ASSERT_TRUE(WaitUntil([&] { return opened >= 100; }, 5s));
    const auto until = Clock::now() + 4s;
    int answered = 0;
    while (Clock::now() < until) {
        EXPECT_LT(TimedGetStatus(), kMostWait);
        ++answered;
        std::this_thread::sleep_for(100ms);
    }
    stop = true;
    for (std::thread& client : clients) client.join();
    EXPECT_GT(answered, 10);
    EXPECT_GT(opened, 100) << "the server drops half-open connections after its request time-out";
}

// Each idle connection would hold a worker until the request time-out: 600 of
// them, more than the workers, from one address.
TEST_F(ConnectionLoadTest, IdleConnectionsFromOneAddressLeaveOtherAddressesServed) {
    constexpr int kIdle = 600;
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
        const int fd = www::test::ConnectLoopback(m_webPort, kLoadAddress);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    // A read once a second meanwhile.
    for (int read = 0; read < 5; ++read) {
        EXPECT_LT(TimedGetStatus(), kMostWait);
        std::this_thread::sleep_for(1s);
    }
    for (const int fd : idle) close(fd);
}

// The one-second goal is measured by bench_soap in a Release build; here, in
// the test build on a busy machine, no client may be left without an answer.
// One address holds a quarter of the workers, so the clients come from four.
TEST_F(ConnectionLoadTest, SixtyFourKeepAliveClientsAreAllAnsweredPromptly) {
    constexpr int kClients = 64;
    const char* const addresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"};
    constexpr auto kPrompt = 3s;
    const std::string read = www::test::PostRequest(
        "/soap", www::test::Envelope(ReadRequest(ItemXml("Counter") + ItemXml(kEcho))), www::test::SoapActionHeader("Read"));
    std::atomic<int> late{0};
    std::atomic<int> failed{0};
    // Each client keeps its connection between its requests, as a monitoring
    // client does, and opens a new one when the server has closed it idle.
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        const char* const address = addresses[c % 4];
        clients.emplace_back([&, address] {
            auto connection = std::make_unique<CHttpConnection>(m_webPort, address);
            for (int round = 0; round < 3; ++round) {
                const auto started = Clock::now();
                www::test::HttpReply reply = connection->Exchange(read, 5000);
                if (reply.raw.empty()) {
                    connection = std::make_unique<CHttpConnection>(m_webPort, address);
                    reply = connection->Exchange(read, 5000);
                }
                if (reply.status != 200 || reply.body.find("<RItemList>") == std::string::npos) ++failed;
                if (Clock::now() - started >= kPrompt) ++late;
                std::this_thread::sleep_for(200ms);
            }
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(late, 0);
}

}  // namespace
}  // namespace velmora::testing
