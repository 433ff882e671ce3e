// Connections that send nothing, or their header a little at a time, cost a
// socket and no worker: clients at other addresses are answered beside
// crowds of them from many addresses. An address at its share makes room by
// its longest idle connection, so a request it sends is answered or refused
// before it runs, never run unanswered.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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
constexpr int kShare = 6;  // the crowd holds 5 an address

std::string GetStatusRequest() {
    return PostRequest("/soap", Envelope("<GetStatus/>"), SoapActionHeader("GetStatus"));
}

std::string ReadRequest() {
    return PostRequest("/soap", Envelope("<Read><ItemList><Items ItemName=\"Level\"/></ItemList></Read>"),
                       SoapActionHeader("Read"));
}

// "127.0.0.<n>" for the n-th of the crowd's addresses, from 127.0.0.2 on.
std::string CrowdAddress(int index) { return "127.0.0." + std::to_string(2 + index); }

class CrowdedClientsTest : public WwwServerTest {
protected:
    void AdjustOptions(WebServerOptions& options) override {
        options.workerThreads = kWorkers;
        options.workersPerAddress = kShare;
        options.maxConnections = 4096;
        options.requestTimeoutMs = 60000;
        options.keepAliveTimeoutMs = 60000;
    }

    void TearDown() override {
        for (const int fd : m_crowd) close(fd);
        WwwServerTest::TearDown();
    }

    // Connections from `addresses` addresses in turn, each sending `start` (nothing when empty).
    void OpenCrowd(int connections, int addresses, const std::string& start) {
        for (int i = 0; i < connections; ++i) {
            const int fd = ConnectLoopback(m_port, CrowdAddress(i % addresses));
            ASSERT_GE(fd, 0) << i;
            if (!start.empty()) {
                ASSERT_EQ(send(fd, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
            }
            m_crowd.push_back(fd);
        }
    }

    // A Read from an address outside the crowd, a few times over.
    void ExpectReadsAnswered() {
        for (int i = 0; i < 5; ++i) {
            const HttpReply reply = RawExchangeFrom("127.0.1.1", m_port, ReadRequest(), 10000);
            EXPECT_EQ(reply.status, 200) << "read " << i << "\n" << reply.raw.substr(0, 200);
            EXPECT_NE(reply.body.find("<RItemList>"), std::string::npos);
        }
    }

    std::vector<int> m_crowd;
};

TEST_F(CrowdedClientsTest, ReadsAreAnsweredBesideCrowdsFromManyAddresses) {
    m_source.SetItems("", {{"Level", "Level", true}});
    const struct {
        const char* what;
        int connections;
        std::string start;
    } crowds[] = {
        {"idle", 1000, ""},
        {"slow header", 400, "POST /soap HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAct"},
    };
    for (const auto& crowd : crowds) {
        SCOPED_TRACE(crowd.what);
        OpenCrowd(crowd.connections, 200, crowd.start);
        ExpectReadsAnswered();
        // The crowd is within its shares and the cap: none of it was closed.
        EXPECT_TRUE(testing::WaitUntil([&] { return m_server->ConnectedAddresses() == 200u; }, 20s))
            << m_server->ConnectedAddresses();
        for (const int fd : m_crowd) close(fd);
        m_crowd.clear();
        EXPECT_TRUE(testing::WaitUntil([&] { return m_server->ConnectedAddresses() == 0; }, 20s));
    }
}

class AddressAtShareTest : public CrowdedClientsTest {
protected:
    void SetUp() override {
        CrowdedClientsTest::SetUp();
        m_forms.Define("Tally", [this](CWebRequest& request, const std::string&, const std::string&) {
            ++m_ran;
            request.SendKitReply(200, "text/plain", "counted");
        });
    }
    std::atomic<int> m_ran{0};
};

// Each request sent on a new connection from an address whose share is held
// by half-open requests is answered; none runs without its answer.
TEST_F(AddressAtShareTest, ARequestPastTheShareIsAnsweredAndNoneRunsUnanswered) {
    const std::string address = "127.0.0.9";
    for (int i = 0; i < 60; ++i) {
        const int fd = ConnectLoopback(m_port, address);
        ASSERT_GE(fd, 0);
        const std::string half = "POST /goform/Tally HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Len";
        send(fd, half.data(), half.size(), MSG_NOSIGNAL);
        m_crowd.push_back(fd);
    }
    EXPECT_EQ(RawExchangeFrom(address, m_port, GetStatusRequest(), 10000).status, 200);

    int answered = 0;
    for (int i = 0; i < 60; ++i) {
        if (RawExchangeFrom(address, m_port, PostRequest("/goform/Tally", "x"), 10000).status == 200) ++answered;
    }
    EXPECT_EQ(answered, 60);
    // Whatever ran was answered.
    EXPECT_EQ(m_ran.load(), answered);
}

// Many connections at once, each past the share of an address whose other
// connections all have whole requests running: a new one is refused before
// any byte of it is read, so what ran is what was answered.
TEST_F(AddressAtShareTest, AConnectionThatFindsNoRoomRunsNothing) {
    std::atomic<bool> release{false};
    std::atomic<int> holding{0};
    m_forms.Define("Hold", [&](CWebRequest& request, const std::string&, const std::string&) {
        ++holding;
        testing::WaitUntil([&] { return release.load(); }, 30s);
        request.SendKitReply(200, "text/plain", "held");
    });
    const std::string address = "127.0.0.10";
    std::vector<std::thread> holders;
    for (int i = 0; i < kShare; ++i) {
        holders.emplace_back([&] { RawExchangeFrom(address, m_port, PostRequest("/goform/Hold", "x"), 30000); });
    }
    // The address's share is held by requests that are running.
    ASSERT_TRUE(testing::WaitUntil([&] { return holding.load() == kShare; }, 20s));
    std::vector<std::thread> writers;
    std::atomic<int> answered{0};
    for (int i = 0; i < 40; ++i) {
        writers.emplace_back([&] {
            if (RawExchangeFrom(address, m_port, PostRequest("/goform/Tally", "x"), 20000).status == 200) ++answered;
        });
    }
    for (std::thread& writer : writers) writer.join();
    release = true;
    for (std::thread& holder : holders) holder.join();
    EXPECT_EQ(m_ran.load(), answered.load());
}

}  // namespace
}  // namespace velmora::www::test
