// Subscriptions belong to their client: handles cannot be counted through, and
// one client address holds only its share of the runtime's subscriptions.
#include <algorithm>

#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using www::test::CHttpConnection;

constexpr const char* kOtherAddress = "127.0.0.2";

class SubscriptionShareTest : public XmlDaRunTimeTest {
protected:
    // One client address on keep-alive connections, opened again when the runtime closed one.
    class CClient {
    public:
        CClient(int port, std::string address) : m_port(port), m_address(std::move(address)) {}

        HttpReply Soap(const std::string& method, const std::string& inner) {
            const std::string request = www::test::PostRequest("/soap", www::test::Envelope(inner),
                                                               www::test::SoapActionHeader(method));
            if (!m_connection || !m_connection->IsOpen()) m_connection = std::make_unique<CHttpConnection>(m_port, m_address);
            HttpReply reply = m_connection->Exchange(request);
            if (reply.complete) return reply;
            m_connection = std::make_unique<CHttpConnection>(m_port, m_address);
            return m_connection->Exchange(request);
        }

        // The handle of a new subscription to Counter, empty when it was refused.
        std::string Subscribe() {
            const HttpReply reply =
                Soap("Subscribe", "<Subscribe SubscriptionPingRate=\"3600\"><ItemList>" + ItemXml("Counter") +
                                      "</ItemList></Subscribe>");
            EXPECT_EQ(reply.status, 200) << reply.raw;
            return Xml(reply)->select_node("//SubscribeResponse").node().attribute("ServerSubHandle").value();
        }

        bool Cancel(const std::string& handle) {
            return Soap("SubscriptionCancel", "<SubscriptionCancel ServerSubHandle=\"" + handle + "\"/>").status == 200;
        }

        // The handles of those that the refresh named as no live subscription.
        std::vector<std::string> Unknown(const std::vector<std::string>& handles) {
            std::string inner = "<SubscriptionPolledRefresh>";
            for (const std::string& handle : handles) inner += "<ServerSubHandles>" + handle + "</ServerSubHandles>";
            const HttpReply reply = Soap("SubscriptionPolledRefresh", inner + "</SubscriptionPolledRefresh>");
            EXPECT_EQ(reply.status, 200) << reply.raw.substr(0, 300);
            std::vector<std::string> unknown;
            const auto document = Xml(reply);
            for (const pugi::xpath_node& node : document->select_nodes("//InvalidServerSubHandles")) {
                unknown.push_back(node.node().child_value());
            }
            return unknown;
        }

        // True when the refresh named the subscription as live.
        bool IsLive(const std::string& handle) {
            const HttpReply reply =
                Soap("SubscriptionPolledRefresh", "<SubscriptionPolledRefresh ReturnAllItems=\"true\"><ServerSubHandles>" +
                                                      handle + "</ServerSubHandles></SubscriptionPolledRefresh>");
            const auto document = Xml(reply);
            return document->select_nodes("//RItemList").size() == 1 &&
                   document->select_nodes("//InvalidServerSubHandles").empty();
        }

    private:
        const int m_port;
        const std::string m_address;
        std::unique_ptr<CHttpConnection> m_connection;
    };
};

TEST_F(SubscriptionShareTest, CancelsOfCountedHandlesFromAnotherAddressLeaveASubscriptionWorking) {
    CClient client(m_webPort, "127.0.0.1");
    const std::string handle = client.Subscribe();
    EXPECT_EQ(handle.size(), 32u);
    EXPECT_EQ(handle.find_first_not_of("0123456789abcdef"), std::string::npos) << handle;
    ASSERT_TRUE(client.IsLive(handle));

    CClient intruder(m_webPort, kOtherAddress);
    for (int counted = 1; counted <= 1099; ++counted) ASSERT_TRUE(intruder.Cancel(std::to_string(counted))) << counted;
    EXPECT_TRUE(client.IsLive(handle)) << "the subscription outlived the counted cancels";
    EXPECT_TRUE(client.Cancel(handle));
    EXPECT_FALSE(client.IsLive(handle));
}

// Default limits: 1000 subscriptions, a quarter of them for one address.
TEST_F(SubscriptionShareTest, OneAddressFillingItsShareLeavesRoomForAnother) {
    CClient flood(m_webPort, kOtherAddress);
    std::vector<std::string> held;
    for (int i = 0; i < 250; ++i) {
        held.push_back(flood.Subscribe());
        ASSERT_FALSE(held.back().empty()) << "subscription " << i << " within the share";
    }
    EXPECT_EQ(flood.Subscribe(), "") << "one past the address's share";

    CClient client(m_webPort, "127.0.0.1");
    const std::string own = client.Subscribe();
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(client.IsLive(own));

    // A cancelled subscription gives its address room again.
    ASSERT_TRUE(flood.Cancel(held.front()));
    EXPECT_FALSE(flood.Subscribe().empty());
}

// Default limits: four addresses fill the table of 1000 with their shares. A
// fifth address still subscribes: the longest-unpolled subscription of an
// address that holds the most makes room.
TEST_F(SubscriptionShareTest, AFullTableMakesRoomForAnAddressBelowItsShare) {
    std::vector<CClient> holders;
    std::vector<std::vector<std::string>> held;
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        holders.emplace_back(m_webPort, address);
        held.emplace_back();
        for (int i = 0; i < 250; ++i) {
            held.back().push_back(holders.back().Subscribe());
            ASSERT_FALSE(held.back().back().empty()) << address << " subscription " << i;
        }
    }
    // Each holder's first subscription is polled now; its second is the longest unpolled.
    std::vector<std::string> secondOfEach;
    for (std::size_t h = 0; h < holders.size(); ++h) {
        ASSERT_TRUE(holders[h].IsLive(held[h].front()));
        secondOfEach.push_back(held[h][1]);
    }

    CClient newcomer(m_webPort, "127.0.0.6");
    const std::string own = newcomer.Subscribe();
    ASSERT_FALSE(own.empty()) << "the full table kept no room for a fifth address";
    EXPECT_TRUE(newcomer.IsLive(own));

    std::vector<std::string> ended;
    for (std::size_t h = 0; h < holders.size(); ++h) {
        for (const std::string& handle : holders[h].Unknown(held[h])) ended.push_back(handle);
    }
    ASSERT_EQ(ended.size(), 1u) << "one subscription makes room";
    EXPECT_NE(std::find(secondOfEach.begin(), secondOfEach.end(), ended.front()), secondOfEach.end())
        << "not the longest-unpolled of its address";

    // An address that holds about as many as the busiest makes no room.
    EXPECT_EQ(holders.front().Subscribe(), "");
}

// Thousands of subscribe and cancel cycles from many addresses: each address's
// share comes back whole every time.
TEST_F(SubscriptionShareTest, SubscribeAndCancelCyclesFromManyAddressesKeepEveryShareWhole) {
    for (int round = 0; round < 10; ++round) {
        for (int host = 2; host <= 9; ++host) {
            CClient client(m_webPort, "127.0.0." + std::to_string(host));
            std::vector<std::string> handles;
            for (int i = 0; i < 25; ++i) handles.push_back(client.Subscribe());
            for (const std::string& handle : handles) {
                ASSERT_FALSE(handle.empty()) << "round " << round << " host " << host;
                ASSERT_TRUE(client.Cancel(handle));
            }
        }
    }
    CClient full(m_webPort, kOtherAddress);
    for (int i = 0; i < 250; ++i) ASSERT_FALSE(full.Subscribe().empty()) << i;
}

}  // namespace
}  // namespace velmora::testing
