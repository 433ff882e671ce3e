// One client address holds at most its share of the web workers: a connection
// past it is closed at once, and the other addresses are served meanwhile.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/wait_until.h"
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

using namespace std::chrono_literals;

constexpr int kWorkers = 8;
constexpr int kShare = 2;

std::string GetStatusRequest() {
    return PostRequest("/soap", Envelope("<GetStatus/>"), SoapActionHeader("GetStatus"));
}

// True once the server has closed the socket: a read finds its end.
bool ClosedByServer(int fd) {
    char byte = 0;
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

class AddressShareTest : public WwwServerTest {
protected:
    // An idle connection would otherwise hold its worker for this long.
    void AdjustOptions(WebServerOptions& options) override {
        options.workerThreads = kWorkers;
        options.workersPerAddress = kShare;
        options.requestTimeoutMs = 60000;
        options.keepAliveTimeoutMs = 60000;
    }

    // Idle connections from the address; all of them connected.
    std::vector<int> OpenIdle(const std::string& address, int count) {
        std::vector<int> sockets;
        for (int i = 0; i < count; ++i) {
            const int fd = ConnectLoopback(m_port, address);
            EXPECT_GE(fd, 0);
            if (fd >= 0) sockets.push_back(fd);
        }
        return sockets;
    }

    // How many of the sockets the server closes, waiting until `expected` are or the time is up.
    static int WaitForClosed(const std::vector<int>& sockets, int expected) {
        int closed = 0;
        testing::WaitUntil(
            [&] {
                closed = 0;
                for (const int fd : sockets) {
                    pollfd watched{fd, POLLIN, 0};
                    if (poll(&watched, 1, 0) == 1 && ClosedByServer(fd)) ++closed;
                }
                return closed >= expected;
            },
            20s);
        return closed;
    }

    static void CloseAll(std::vector<int>& sockets) {
        for (const int fd : sockets) close(fd);
        sockets.clear();
    }
};

TEST_F(AddressShareTest, ConnectionsPastTheShareAreClosedAtOnceAndOtherAddressesAreServed) {
    // As many idle connections from one address as there are workers.
    std::vector<int> idle = OpenIdle("127.0.0.2", kWorkers);
    EXPECT_EQ(WaitForClosed(idle, kWorkers - kShare), kWorkers - kShare);
    // The connections within the share stay open.
    int open = 0;
    for (const int fd : idle) open += ClosedByServer(fd) ? 0 : 1;
    EXPECT_EQ(open, kShare);

    // Loopback addresses are counted like any other, each on its own.
    for (const char* address : {"127.0.0.3", "127.0.0.1"}) {
        const HttpReply reply = RawExchangeFrom(address, m_port, GetStatusRequest(), 20000);
        EXPECT_EQ(reply.status, 200) << address;
    }
    CloseAll(idle);
    EXPECT_TRUE(testing::WaitUntil([&] { return m_server->ConnectedAddresses() == 0; }, 20s));
}

// A connection refused for its address's share leaves the share as it was:
// the connections held still count, and each new one is refused in turn.
TEST_F(AddressShareTest, RefusedConnectionsLeaveTheShareHeld) {
    const std::string address = "127.0.0.8";
    std::vector<std::unique_ptr<CHttpConnection>> held;
    for (int i = 0; i < kShare; ++i) {
        held.push_back(std::make_unique<CHttpConnection>(m_port, address));
        ASSERT_EQ(held.back()->Exchange(GetStatusRequest(), 20000).status, 200);
    }
    for (int i = 0; i < 4; ++i) {
        std::vector<int> extra = OpenIdle(address, 1);
        EXPECT_EQ(WaitForClosed(extra, 1), 1) << "connection " << i << " past the share";
        CloseAll(extra);
    }
    for (auto& connection : held) EXPECT_EQ(connection->Exchange(GetStatusRequest(), 20000).status, 200);
    held.clear();
    EXPECT_TRUE(testing::WaitUntil([&] { return m_server->ConnectedAddresses() == 0; }, 20s));
}

// Thousands of connections that open and close, some idle, some with a
// request, from several addresses at once: every record goes with its last
// connection, and each address still has its whole share afterwards.
TEST_F(AddressShareTest, RecordsGoWithTheLastConnectionOfTheirAddress) {
    constexpr int kCycles = 600;
    const std::vector<std::string> addresses = {"127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"};
    std::vector<std::thread> clients;
    for (const std::string& address : addresses) {
        clients.emplace_back([&, address] {
            for (int cycle = 0; cycle < kCycles; ++cycle) {
                if (cycle % 3 == 0) {
                    RawExchangeFrom(address, m_port, GetStatusRequest(), 20000);
                } else {
                    const int fd = ConnectLoopback(m_port, address);
                    if (fd >= 0) close(fd);
                }
            }
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_TRUE(testing::WaitUntil([&] { return m_server->ConnectedAddresses() == 0; }, 20s));

    for (const std::string& address : addresses) {
        std::vector<std::unique_ptr<CHttpConnection>> held;
        for (int i = 0; i < kShare; ++i) held.push_back(std::make_unique<CHttpConnection>(m_port, address));
        for (auto& connection : held) EXPECT_EQ(connection->Exchange(GetStatusRequest(), 20000).status, 200) << address;
    }
    EXPECT_TRUE(testing::WaitUntil([&] { return m_server->ConnectedAddresses() == 0; }, 20s));
}

}  // namespace
}  // namespace velmora::www::test
