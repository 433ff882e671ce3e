// Subscriptions over the runtime's tags: a Modbus master changes a memory tag
// and only that item is refreshed; expiry and cancel.
#include <thread>

#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Each test gets a handle from Subscribe and hands it to PolledRefresh, which turns the reply into
// plain vectors, so that a whole refresh can be compared in one expectation.
class SubscriptionTest : public XmlDaRunTimeTest {
protected:
    // Expiry intervals a test can wait out: a ping rate below 2 counts as 2 s.
    static constexpr auto kLeastExpiry = 2s;
    void SetUp() override {
        // Stored before the base SetUp, because that call already starts the runtime. The low rate
        // keeps the expiry test down to seconds.
        m_runtime.SetRunTimeSetting("WebServer", "LeastSubscriptionPingRate", "2");
        XmlDaRunTimeTest::SetUp();
    }

    // The new subscription's handle.
    std::string Subscribe(const std::string& items, int pingRate = 60, bool returnValues = true) const {
        const HttpReply reply =
            Soap("Subscribe", "<Subscribe ReturnValuesOnReply=\"" + std::string(returnValues ? "true" : "false") +
                                  "\" SubscriptionPingRate=\"" + std::to_string(pingRate) +
                                  "\"><Options ReturnItemName=\"true\"/><ItemList>" + items + "</ItemList></Subscribe>");
        // EXPECT and not ASSERT, since gtest's fatal checks only compile in functions returning
        // void. After a failure the caller gets whatever handle the reply yields, possibly an
        // empty one.
        EXPECT_EQ(reply.status, 200) << reply.raw;
        // The document is a temporary that lives until the end of this statement, so the
        // attribute's text is copied into the returned string in time. A missing element or
        // attribute reads as "".
        return Xml(reply)->select_node("//SubscribeResponse").node().attribute("ServerSubHandle").value();
    }

    // The names are grouped by subscription, but the values run on through all lists: with lists
    // {A, B} and {C}, the value of C is values[2].
    struct Refresh {
        std::vector<std::string> invalid;
        // Per live subscription: the names of the reported items.
        std::vector<std::vector<std::string>> lists;
        std::vector<std::string> values;
    };

    Refresh PolledRefresh(const std::vector<std::string>& handles) const {
        std::string inner = "<SubscriptionPolledRefresh><Options ReturnItemName=\"true\"/>";
        for (const std::string& handle : handles) inner += "<ServerSubHandles>" + handle + "</ServerSubHandles>";
        const HttpReply reply = Soap("SubscriptionPolledRefresh", inner + "</SubscriptionPolledRefresh>");
        EXPECT_EQ(reply.status, 200) << reply.raw;
        const auto document = Xml(reply);
        const pugi::xml_node response = document->select_node("//SubscriptionPolledRefreshResponse").node();
        Refresh refresh;
        for (pugi::xml_node invalid : response.children("InvalidServerSubHandles")) {
            refresh.invalid.push_back(invalid.child_value());
        }
        for (pugi::xml_node list : response.children("RItemList")) {
            // Added even when the list holds no Items, so a live subscription without changes
            // gives one empty entry, while one that is gone gives none.
            refresh.lists.emplace_back();
            for (pugi::xml_node item : list.children("Items")) {
                refresh.lists.back().push_back(item.attribute("ItemName").value());
                // An item without a Value element adds "", which keeps the values in step with the
                // names.
                refresh.values.push_back(item.child_value("Value"));
            }
        }
        return refresh;
    }
};

using Names = std::vector<std::string>;

TEST_F(SubscriptionTest, ModbusWriteIsRefreshedForThatItemOnlyUntilCancelled) {
    const std::string handle = Subscribe(ItemXml("Counter", "c") + ItemXml("Setpoint") + ItemXml(kOilLevel) +
                                         ItemXml("Temperature") + ItemXml("Nope"));
    ASSERT_FALSE(handle.empty());
    // One empty list means alive with nothing to report; an outer vector without entries would
    // mean that the subscription was not listed at all.
    EXPECT_EQ(PolledRefresh({handle}).lists, std::vector<Names>{Names{}}) << "nothing changed since Subscribe";

    CModbusMaster master(m_modbusPort);
    ASSERT_TRUE(master.Connect());
    // Register 1 is Counter's, which starts at 7, so 1234 is a real change. The other subscribed
    // items do not depend on this register.
    ASSERT_TRUE(master.WriteRegister(1, 1234));
    Refresh changed;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // A change is reported once, so the refresh that brings it is kept for the checks
            // below; polling again would find the list empty.
            changed = PolledRefresh({handle});
            return changed.lists.size() == 1 && !changed.lists[0].empty();
        },
        10s))
        << m_runtime.Output();
    EXPECT_EQ(changed.lists[0], Names{"Counter"});
    EXPECT_EQ(changed.values, Names{"1234"});
    EXPECT_EQ(PolledRefresh({handle}).lists, std::vector<Names>{Names{}}) << "reported once";

    const HttpReply cancel =
        Soap("SubscriptionCancel", "<SubscriptionCancel ServerSubHandle=\"" + handle + "\" ClientRequestHandle=\"x\"/>");
    EXPECT_STREQ(Xml(cancel)->select_node("//SubscriptionCancelResponse").node().attribute("ClientRequestHandle").value(),
                 "x");
    // A cancelled handle comes back among the invalid ones and no longer has a list.
    const Refresh after = PolledRefresh({handle});
    EXPECT_EQ(after.invalid, Names{handle});
    EXPECT_TRUE(after.lists.empty());
}

TEST_F(SubscriptionTest, WithoutValuesOnReplyTheFirstRefreshReportsEveryItem) {
    const std::string handle = Subscribe(ItemXml("Counter") + ItemXml(kEcho), 60, false);
    // The made-up second handle shows that an unknown one is reported by itself and does not spoil
    // the refresh of the valid one.
    const Refresh first = PolledRefresh({handle, "999999"});
    EXPECT_EQ(first.invalid, Names{"999999"});
    ASSERT_EQ(first.lists.size(), 1u);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(first.lists[0], (Names{"Counter", kEcho}));
}

TEST_F(SubscriptionTest, UnrefreshedSubscriptionIsRemovedWithoutAnotherSubscribe) {
    // A ping rate of 0 counts as the least rate; the timer looks once a second.
    const std::string idle = Subscribe(ItemXml("Counter"), 0);
    const std::string refreshed = Subscribe(ItemXml("Counter"), 0);
    // Taken after both Subscribe calls, so the loop runs until 2 s + 3 s = 5 s after the younger
    // of the two was made.
    const auto made = std::chrono::steady_clock::now();
    // Refreshed well within its interval all along, while the idle one's passes
    // and the timer has had more than a second to look.
    while (std::chrono::steady_clock::now() < made + kLeastExpiry + 3s) {
        // Only the refreshed handle is polled here; asking for the idle one as well would count as
        // its refresh and keep it alive.
        ASSERT_TRUE(PolledRefresh({refreshed}).invalid.empty());
        std::this_thread::sleep_for(kLeastExpiry / 8);
    }
    const Refresh after = PolledRefresh({idle, refreshed});
    EXPECT_EQ(after.invalid, Names{idle}) << "still alive without a Subscribe to purge it";
    EXPECT_EQ(after.lists.size(), 1u);
}

}  // namespace
}  // namespace velmora::testing
