// The engine over thousands of cycles: requests on kept-alive connections
// (each suspended for its worker and resumed), connections opened and closed
// with and without a request, from several addresses at once. Every request
// is answered and every connection's record goes with it.
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "support/wait_until.h"
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

using namespace std::chrono_literals;

class EngineSoakTest : public WwwServerTest {
protected:
    void AdjustOptions(WebServerOptions& options) override {
        options.workerThreads = 4;
        options.workersPerAddress = 8;
    }
};

TEST_F(EngineSoakTest, ThousandsOfRequestsAndConnectionsLeaveNothingBehind) {
    constexpr int kRequestsPerClient = 1500;
    constexpr int kConnectionsPerClient = 1500;
    const std::string request = PostRequest("/soap", Envelope("<GetStatus/>"), SoapActionHeader("GetStatus"));
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int client = 0; client < 4; ++client) {
        const std::string address = "127.0.0." + std::to_string(20 + client);
        clients.emplace_back([&, address] {
            CHttpConnection connection(m_port, address);
            for (int i = 0; i < kRequestsPerClient; ++i) {
                if (connection.Exchange(request, 20000).status != 200) ++failed;
            }
        });
        clients.emplace_back([&, address] {
            for (int i = 0; i < kConnectionsPerClient; ++i) {
                if (i % 2 == 0) {
                    if (RawExchangeFrom(address, m_port, request, 20000).status != 200) ++failed;
                } else {
                    const int fd = ConnectLoopback(m_port, address);
                    if (fd >= 0) close(fd);
                }
            }
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_TRUE(testing::WaitUntil([&] { return m_server->ConnectedAddresses() == 0; }, 20s));
    // Stopping with connections open and requests on their way ends them all.
    std::vector<std::unique_ptr<CHttpConnection>> open;
    for (int i = 0; i < 8; ++i) open.push_back(std::make_unique<CHttpConnection>(m_port, "127.0.0.30"));
    for (auto& connection : open) connection->Send(request);
    m_server->Stop();
    EXPECT_EQ(m_server->BoundPort(), 0);
}

}  // namespace
}  // namespace velmora::www::test
