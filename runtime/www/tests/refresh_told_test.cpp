// A refresh whose reply never reaches the client tells it nothing: the changes
// it held come with the next refresh that is answered.
#include <mutex>

#include "common/run_log.h"
#include "support/wait_until.h"
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

constexpr int kManyItems = 2000;

class RefreshToldTest : public WwwServerTest {
protected:
    // A subscription made through the roomy server; its handle.
    std::string Subscribe(int items, int port = 0) {
        const HttpReply reply = RawExchange(port == 0 ? m_port : port, PostRequest("/soap", Envelope( "<Subscribe ReturnValuesOnReply=\"false\"><ItemList>" +
                                                      Repeated(items, "<Items ItemName=\"Level\"/>") +
                                                      "</ItemList></Subscribe>"), SoapActionHeader("Subscribe")));
        EXPECT_EQ(reply.status, 200) << reply.raw.substr(0, 300);
        return Xml(reply)->select_node("//SubscribeResponse").node().attribute("ServerSubHandle").value();
    }

    static HttpReply Refresh(int port, const std::vector<std::string>& handles) {
        std::string inner = "<SubscriptionPolledRefresh>";
        for (const std::string& handle : handles) inner += "<ServerSubHandles>" + handle + "</ServerSubHandles>";
        return RawExchange(port, PostRequest("/soap", Envelope(inner + "</SubscriptionPolledRefresh>"),
                                             SoapActionHeader("SubscriptionPolledRefresh")));
    }

    // Another server over the same methods whose replies in flight share `budget` bytes.
    std::unique_ptr<CWebServer> StartServer(std::size_t budget, std::size_t maxBody = 64 * 1024) {
        WebServerOptions options;
        options.maxBodyBytes = maxBody;
        options.port = 0;
        options.portRetries = 0;
        options.bindAddress = "127.0.0.1";
        options.webRoot = m_root;
        options.maxRepliesInFlight = budget;
        options.maxRepliesPerAddress = budget;
        auto server = std::make_unique<CWebServer>(m_forms, options);
        EXPECT_TRUE(server->Start());
        return server;
    }
};

TEST_F(RefreshToldTest, ARefreshAnswered503LeavesItsChangesForTheNextRefresh) {
    // The bytes of a refresh that reports every item of both subscriptions.
    const std::size_t replySize = Refresh(m_port, {Subscribe(kManyItems), Subscribe(1)}).body.size();
    ASSERT_GT(replySize, 50000u);

    // Budgets on either side of what building and sending such a reply takes.
    const double budgets[] = {0.5, 0.9, 1.1, 1.3, 1.6, 1.9, 2.2, 2.6, 3.0, 4.0};
    bool refused = false;
    for (const double share : budgets) {
        const std::string many = Subscribe(kManyItems);
        const std::string one = Subscribe(1);
        const auto server = StartServer(static_cast<std::size_t>(share * static_cast<double>(replySize)));
        const HttpReply first = Refresh(server->BoundPort(), {one, many});
        if (first.status == 200) continue;
        ASSERT_EQ(first.status, 503) << share << "\n" << first.raw.substr(0, 300);
        refused = true;
        const auto document = Xml(Refresh(server->BoundPort(), {one}));
        EXPECT_EQ(document->select_nodes("//RItemList/Items").size(), 1u)
            << "budget " << share << " of the reply: the change answered 503 was never told";
    }
    EXPECT_TRUE(refused) << "no budget refused the refresh";
}

TEST_F(RefreshToldTest, ARefreshWhoseReplyIsCutLeavesItsChangesForTheNextRefresh) {
    std::mutex mutex;
    bool cut = false;
    SetRunLogSink([&](int, const std::string& text) {
        std::lock_guard lock(mutex);
        if (text.rfind("Web server: the reply to /soap was cut after ", 0) == 0) cut = true;
    });
    // Several megabytes, more than the socket buffers take at once.
    const auto server = StartServer(64u << 20, 4u << 20);
    const std::string many = Subscribe(20000, server->BoundPort());
    const std::string one = Subscribe(1, server->BoundPort());
    {
        // The client goes away as soon as it has asked.
        CHttpConnection client(server->BoundPort());
        ASSERT_TRUE(client.Send(PostRequest("/soap",
                                            Envelope("<SubscriptionPolledRefresh><ServerSubHandles>" + one +
                                                     "</ServerSubHandles><ServerSubHandles>" + many +
                                                     "</ServerSubHandles></SubscriptionPolledRefresh>"),
                                            SoapActionHeader("SubscriptionPolledRefresh"))));
    }
    EXPECT_TRUE(testing::WaitUntil([&] {
        std::lock_guard lock(mutex);
        return cut;
    }, std::chrono::seconds(30)));
    SetRunLogSink({});
    // The server is done with the connection.
    EXPECT_TRUE(testing::WaitUntil([&] { return server->ConnectedAddresses() == 0; }, std::chrono::seconds(30)));
    const auto document = Xml(Refresh(server->BoundPort(), {one}));
    EXPECT_EQ(document->select_nodes("//RItemList/Items").size(), 1u) << "the change in the cut reply was never told";
}

}  // namespace
}  // namespace velmora::www::test
