// Replies cut short by clients that go away: one address's failures give one
// line a minute, the next with their count; another address is told on its own.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "common/run_log.h"
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

using namespace std::chrono_literals;

class CutReplyLogTest : public WwwServerTest {
protected:
    void AdjustOptions(WebServerOptions& options) override {
        options.failureClock = [this] { return CAddressFailures::TimePoint{} + m_elapsed.load(); };
        options.requestTimeoutMs = 300;
        // More than the socket buffers hold, so that a client gone away cuts it.
        m_forms.Define("Large", [this](CWebRequest& request, const std::string&, const std::string&) {
            request.SendKitReply(200, "text/plain", std::string(8u << 20, 'x'));
            request.SetAfterReply([this](bool) {
                std::lock_guard lock(m_mutex);
                ++m_replies;
                m_changed.notify_all();
            });
        });
        SetRunLogSink([this](int, const std::string& text) {
            std::lock_guard lock(m_mutex);
            if (text.rfind("Web server: the reply to /goform/Large was cut after ", 0) == 0) m_lines.push_back(text);
        });
    }
    void TearDown() override {
        WwwServerTest::TearDown();
        SetRunLogSink({});
    }

    // A client that sends its request and closes at once, from the address;
    // returns once the server is done with the reply.
    void CutOne(const std::string& address) {
        std::unique_lock lock(m_mutex);
        const int before = m_replies;
        lock.unlock();
        {
            CHttpConnection client(m_port, address);
            ASSERT_TRUE(client.Send(PostRequest("/goform/Large", "")));
        }
        lock.lock();
        ASSERT_TRUE(m_changed.wait_for(lock, 30s, [&] { return m_replies > before; }));
    }
    // The ends of the cut lines logged so far: the text after the byte counts.
    std::vector<std::string> Told() {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> ends;
        for (const std::string& line : m_lines) ends.push_back(line.substr(line.find(" bytes") + 6));
        return ends;
    }

    std::atomic<std::chrono::seconds> m_elapsed{0s};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_replies = 0;
    std::vector<std::string> m_lines;
};

TEST_F(CutReplyLogTest, OneAddressIsToldOnceAMinuteWithItsCount) {
    const struct {
        std::chrono::seconds at;
        const char* address;
        std::vector<std::string> told;
    } steps[] = {
        {0s, "127.0.0.1", {" (127.0.0.1)"}},
        {1s, "127.0.0.1", {" (127.0.0.1)"}},
        {2s, "127.0.0.1", {" (127.0.0.1)"}},
        {3s, "127.0.0.2", {" (127.0.0.1)", " (127.0.0.2)"}},
        {30s, "127.0.0.1", {" (127.0.0.1)", " (127.0.0.2)"}},
        {60s, "127.0.0.1", {" (127.0.0.1)", " (127.0.0.2)", " (127.0.0.1, 4 failed requests since its last line)"}},
    };
    for (const auto& step : steps) {
        m_elapsed = step.at;
        ASSERT_NO_FATAL_FAILURE(CutOne(step.address));
        EXPECT_EQ(Told(), step.told) << step.at.count() << " s " << step.address;
    }
    // One held back at the end is told when the server stops.
    m_elapsed = 61s;
    ASSERT_NO_FATAL_FAILURE(CutOne("127.0.0.1"));
    EXPECT_EQ(Told().size(), 3u);
    m_server->Stop();
    EXPECT_EQ(Told().size(), 4u);
    EXPECT_EQ(Told().back(), " (127.0.0.1)");
}

}  // namespace
}  // namespace velmora::www::test
