// An address whose share of connections is all running whole requests: a
// new connection from it finds no room and is closed before any byte of it
// is read, so nothing runs that is not answered.
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/wait_until.h"
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

using namespace std::chrono_literals;

constexpr int kShare = 6;

class FullShareTest : public WwwServerTest {
protected:
    void AdjustOptions(WebServerOptions& options) override {
        options.workerThreads = 8;
        options.workersPerAddress = kShare;
    }
};

TEST_F(FullShareTest, AConnectionThatFindsNoRoomRunsNothing) {
    std::atomic<bool> release{false};
    std::atomic<int> holding{0};
    std::atomic<int> ran{0};
    m_forms.Define("Hold", [&](CWebRequest& request, const std::string&, const std::string&) {
        ++holding;
        testing::WaitUntil([&] { return release.load(); }, 30s);
        request.SendKitReply(200, "text/plain", "held");
    });
    m_forms.Define("Tally", [&](CWebRequest& request, const std::string&, const std::string&) {
        ++ran;
        request.SendKitReply(200, "text/plain", "counted");
    });
    const std::string address = "127.0.0.10";
    std::vector<std::thread> holders;
    for (int i = 0; i < kShare; ++i) {
        holders.emplace_back([&] { RawExchangeFrom(address, m_port, PostRequest("/goform/Hold", "x"), 30000); });
    }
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
    EXPECT_EQ(answered.load(), 0);
    EXPECT_EQ(ran.load(), 0);
    // Another address is served meanwhile and after.
    EXPECT_EQ(RawExchangeFrom("127.0.0.11", m_port, PostRequest("/goform/Tally", "x"), 20000).status, 200);
}

}  // namespace
}  // namespace velmora::www::test
