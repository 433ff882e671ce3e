// Read, Write and the subscription calls from many keep-alive clients at once:
// each answer must be what the same call answers alone.
#include <atomic>
#include <thread>
#include <vector>

#include "www_fixture.h"

namespace velmora::www::test {
namespace {

class ConcurrencyTest : public WwwServerTest {
protected:
    // Only builds the request text, unlike Soap, so that a client can send it over the connection
    // it keeps open.
    static std::string Post(const std::string& method, const std::string& inner) {
        return PostRequest("/soap", Envelope(inner), SoapActionHeader(method));
    }
};

// Six clients run at once: three read, one writes, and two go through whole subscription
// lifetimes. The expected values are fixed, so any mix-up between requests shows up as a wrong
// answer.
TEST_F(ConcurrencyTest, ParallelReadsWritesAndSubscriptionsAnswerAsAlone) {
    constexpr int kRounds = 40;
    const std::string read = Post("Read", "<Read><Options ReturnItemName=\"true\"/><ItemList>"
                                          "<Items ItemName=\"Level\"/><Items ItemName=\"Modbus.Ch1.Dev1.Temp\"/>"
                                          "<Items ItemName=\"Nope\"/></ItemList></Read>");
    // Writes the value Level already has, so the readers can expect 5 whatever the timing of the
    // writes.
    const std::string write = Post("Write", "<Write><ItemList><Items ItemName=\"Level\"><Value>5</Value></Items>"
                                            "</ItemList></Write>");
    const std::string subscribe =
        Post("Subscribe", "<Subscribe ReturnValuesOnReply=\"true\"><ItemList><Items ItemName=\"Level\"/>"
                          "<Items ItemName=\"Modbus.Ch1.Dev1.Temp\"/></ItemList></Subscribe>");
    // Atomic because all client threads count into it.
    std::atomic<int> wrong{0};
    auto check = [&](bool good, const HttpReply& reply) {
        if (!good || reply.status != 200) {
            ++wrong;
            ADD_FAILURE() << reply.raw;
        }
    };
    std::vector<std::thread> clients;
    for (int c = 0; c < 3; ++c) {
        clients.emplace_back([&] {
            // Each client has its own connection, used for all its rounds and never shared between
            // threads.
            CHttpConnection connection(m_port);
            for (int i = 0; i < kRounds; ++i) {
                const HttpReply reply = connection.Exchange(read);
                const auto document = Xml(reply);
                const pugi::xpath_node_set items = document->select_nodes("//RItemList/Items");
                // The count is tested first, so the indexes after it are reached only when three
                // items exist.
                check(items.size() == 3 && std::string(items[0].node().child_value("Value")) == "5" &&
                          std::string(items[1].node().child_value("Value")) == "21.5" &&
                          std::string(items[2].node().attribute("ResultID").value()) == "E_UNKNOWNITEMNAME",
                      reply);
            }
        });
    }
    clients.emplace_back([&] {
        CHttpConnection connection(m_port);
        for (int i = 0; i < kRounds; ++i) {
            const HttpReply reply = connection.Exchange(write);
            check(Xml(reply)->select_nodes("//RItemList/Items/Value").size() == 1, reply);
        }
    });
    for (int c = 0; c < 2; ++c) {
        // Each round subscribes, polls once and cancels, using the handle from its own reply. Two
        // clients with 20 rounds each make 40 subscriptions, of which at most two are meant to be
        // open at a time.
        clients.emplace_back([&] {
            CHttpConnection connection(m_port);
            for (int i = 0; i < kRounds / 2; ++i) {
                const HttpReply subscribed = connection.Exchange(subscribe);
                const std::string handle =
                    Xml(subscribed)->select_node("//SubscribeResponse").node().attribute("ServerSubHandle").value();
                // A missing attribute reads as empty, so a failed subscribe is caught here.
                check(!handle.empty(), subscribed);
                const HttpReply refreshed = connection.Exchange(
                    Post("SubscriptionPolledRefresh", "<SubscriptionPolledRefresh ReturnAllItems=\"true\">"
                                                      "<ServerSubHandles>" + handle + "</ServerSubHandles>"
                                                      "</SubscriptionPolledRefresh>"));
                const auto document = Xml(refreshed);
                // The handle must still be known, and both items must come back although their
                // values have not changed, because ReturnAllItems is set.
                check(document->select_nodes("//InvalidServerSubHandles").empty() &&
                          document->select_nodes("//RItemList/Items").size() == 2,
                      refreshed);
                const HttpReply cancelled = connection.Exchange(
                    Post("SubscriptionCancel", "<SubscriptionCancel ServerSubHandle=\"" + handle + "\"/>"));
                check(cancelled.body.find("SubscriptionCancelResponse") != std::string::npos, cancelled);
            }
        });
    }
    // All clients must be finished before the totals are read; destroying a thread that was not
    // joined would also end the program.
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(wrong, 0);
    // Every subscription was cancelled by its client, so none may be left.
    EXPECT_EQ(m_service.Subscriptions().Count(), 0u);
    // The one writer queues one write a round, so 40 rounds leave exactly 40: none lost, none
    // doubled.
    EXPECT_EQ(m_source.QueuedWrites().size(), static_cast<std::size_t>(kRounds));
}

}  // namespace
}  // namespace velmora::www::test
