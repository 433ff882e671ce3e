/*
 * Runs SoapPostTo against a scripted server on loopback and checks the result, the body and the
 * time taken. Post wraps the call with a clock, because several rules are about when a call ends:
 * at the announced length, at the end of the reply wait or on a cancel. The reply wait is 10
 * seconds unless a test shortens it, so a call that finishes within the much lower bounds cannot
 * have ended by running out of time.
 */
#include "transport/soap_post.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/scripted_http_server.h"
#include "transport/request_block.h"

namespace velmora::client {
namespace {

using namespace std::chrono_literals;
using testing::CScriptedHttpServer;
using testing::OkReply;
using testing::ScriptedReply;
using Clock = std::chrono::steady_clock;

// Shared by the tests and compared with what the server received. The URL in it names no port; the
// connection goes to the port in the SoapDestination, so the two need not agree.
const std::string kRequest = *BuildRequestBlock("http://127.0.0.1/soap", "Read", "<?xml version=\"1.0\"?>\r\n<a/>");

SoapDestination To(const CScriptedHttpServer& server, std::chrono::milliseconds wait = 10s) {
    return {"127.0.0.1", static_cast<uint16_t>(server.Port()), wait};
}

struct Timed {
    SoapResult result;
    std::string body;
    std::chrono::milliseconds took;
};

// The capacity covers the whole reply, so a test with a longer one has to pass its own. Without a
// cancel signal the call can end only by the reply, a failure or the wait.
Timed Post(const SoapDestination& destination, std::size_t capacity = 4096, const CWakeSignal* cancel = nullptr) {
    Timed timed{};
    const auto start = Clock::now();
    timed.result = SoapPostTo(destination, kRequest, capacity, &timed.body, cancel);
    timed.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return timed;
}

TEST(SoapPost, SendsTheBlockAsItIsAndEndsAtTheAnnouncedLengthWithoutWaitingForTheClose) {
    const std::string body = std::string(120, 'x');
    // The server leaves the connection open after the reply. A client that waited for the close
    // would use up the 10 seconds and miss the bound below.
    CScriptedHttpServer server({{OkReply(body)}, 0ms, /*closeAfter=*/false});
    const Timed timed = Post(To(server));
    EXPECT_EQ(timed.result, SoapResult::kOk);
    EXPECT_EQ(timed.body, body);
    EXPECT_LT(timed.took, 2s);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], kRequest);
}

TEST(SoapPost, RepliesInPiecesAndChunksArriveWhole) {
    const std::string xml = "<?xml version=\"1.0\"?><r>" + std::string(70000, 'v') + "</r>";
    char size[16];
    // The chunk header needs the size in hexadecimal: 70028 bytes are written as 1118c.
    std::snprintf(size, sizeof size, "%zx", xml.size());
    // The size line arrives apart from the data, and the data of the single chunk is split after
    // 30000 bytes, so the client has to keep its place in a chunk between reads.
    CScriptedHttpServer server({{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", std::string(size) + "\r\n",
                                 xml.substr(0, 30000), xml.substr(30000) + "\r\n", "0\r\n\r\n"},
                                20ms, false});
    const Timed timed = Post(To(server), 200000);
    EXPECT_EQ(timed.result, SoapResult::kOk);
    EXPECT_EQ(timed.body, xml);
    EXPECT_LT(timed.took, 2s);
}

TEST(SoapPost, ReplyFailuresAreErrorsNeverPartialSuccesses) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::size_t capacity;
        SoapResult result;
    };
    // The row cut short depends on the server closing after its reply. The endless one keeps the
    // connection open, so only the capacity can end it: 120000 bytes are offered and 100000
    // allowed.
    const Case cases[] = {
        {"status 500 with a fault", {{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 9\r\n\r\n<?xml/>ab"}}, 4096,
         SoapResult::kHttpStatus},
        {"closed without a byte", ScriptedReply{}, 4096, SoapResult::kBadReply},
        {"body cut short", {{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n<?xml"}}, 4096, SoapResult::kBadReply},
        {"announced length over the capacity", {{OkReply(std::string(5000, 'z'))}}, 4096, SoapResult::kReplyTooLarge},
        {"endless reply without length",
         {{"HTTP/1.1 200 OK\r\n\r\n", std::string(60000, 'z'), std::string(60000, 'z')}, 0ms, false},
         100000,
         SoapResult::kReplyTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedHttpServer server(c.reply);
        const Timed timed = Post(To(server), c.capacity);
        EXPECT_EQ(timed.result, c.result);
        // No bytes may be left in the body after a failure, even when some of it had arrived, as
        // in the row cut short.
        EXPECT_TRUE(timed.body.empty());
        EXPECT_LT(timed.took, 3s);
    }
}

TEST(SoapPost, ConnectionFailuresAreReportedWithinTheConnectWait) {
    int freePort = 0;
    {
        // Lends a port number: the server is gone at the end of this block, and the first address
        // below then meets a port without a listener.
        CScriptedHttpServer gone(ScriptedReply{});
        freePort = gone.Port();
    }
    // The other entries are not dotted IPv4 addresses, down to the one with a trailing space, and
    // have to give the same result as a refused connection.
    for (const std::string& address : {std::string("127.0.0.1"), std::string(""), std::string("300.1.1.1"),
                                       std::string("gateway.local"), std::string("127.0.0.1 ")}) {
        SCOPED_TRACE(address);
        const Timed timed = Post({address, static_cast<uint16_t>(freePort), 10s});
        EXPECT_EQ(timed.result, SoapResult::kConnectFailed);
        EXPECT_LT(timed.took, 2s);
    }
}

TEST(SoapPost, ASilentPeerCostsOneReplyWaitAndAnUnframedReplyEndsWithIt) {
    CScriptedHttpServer silent({{}, 0ms, false});
    Timed timed = Post(To(silent, 300ms));
    EXPECT_EQ(timed.result, SoapResult::kBadReply);
    // The lower bound shows that the call really waited for a reply; it lies a little under 300 ms
    // to allow for timer inaccuracy.
    EXPECT_GE(timed.took, 250ms);
    EXPECT_LT(timed.took, 3s);

    // Without a length and without a close, the end of the wait also ends the body. Bytes have
    // arrived here, so the result is a success, unlike the silent peer above.
    CScriptedHttpServer unframed({{"HTTP/1.1 200 OK\r\n\r\n<?xml version=\"1.0\"?><a/>"}, 0ms, false});
    timed = Post(To(unframed, 300ms));
    EXPECT_EQ(timed.result, SoapResult::kOk);
    EXPECT_EQ(timed.body, "<?xml version=\"1.0\"?><a/>");
}

TEST(SoapPost, ACancelEndsAWaitForTheReplyAtOnce) {
    CScriptedHttpServer silent({{}, 0ms, false});
    CWakeSignal cancel;
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        cancel.Raise();
    });
    const Timed timed = Post(To(silent), 4096, &cancel);
    // Joined before the checks, since the thread uses the local cancel signal and a std::thread
    // destroyed while joinable terminates the program.
    stopper.join();
    EXPECT_EQ(timed.result, SoapResult::kStopped);
    EXPECT_LT(timed.took, 1500ms);

    // Still cancelled: the next call does not even connect; after a reset it works again.
    EXPECT_EQ(Post(To(silent), 4096, &cancel).result, SoapResult::kStopped);
    cancel.Clear();
    CScriptedHttpServer answering({{OkReply("<?xml?>")}});
    EXPECT_EQ(Post(To(answering), 4096, &cancel).result, SoapResult::kOk);
}

TEST(SoapPost, ANullBodyOnlySends) {
    CScriptedHttpServer server({{}, 0ms, false});
    // Without a body to fill, the call does not wait for a reply, so a capacity of 0 and a silent
    // server still give kOk.
    EXPECT_EQ(SoapPostTo(To(server), kRequest, 0, nullptr), SoapResult::kOk);
    // The call can return before the server has read the request, so the test polls for it for up
    // to 5 seconds.
    const auto until = Clock::now() + 5s;
    while (server.Requests().empty() && Clock::now() < until) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], kRequest);
}

}  // namespace
}  // namespace velmora::client
