// Replies that fit their limits are answered whole on an idle gateway: a reply
// is charged to the budget of replies in flight once, by the bytes it holds.
#include <cstdio>

#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

// The client handle of an item: its index in six digits, so that every item takes the same bytes.
std::string Handle(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", index);
    return text;
}

// Items of Counter (value 7), each with its handle.
std::string NumberedItems(int items) {
    std::string xml;
    for (int i = 0; i < items; ++i) xml += ItemXml("Counter", Handle(i));
    return xml;
}

class LargeReplyTest : public XmlDaRunTimeTest {
protected:
    HttpReply Read(int items) const {
        return www::test::RawExchange(
            m_webPort,
            www::test::PostRequest("/soap", www::test::Envelope(ReadRequest(NumberedItems(items))),
                                   www::test::SoapActionHeader("Read")),
            60000);
    }

    // A 200 reply with every item, in order.
    static void ExpectWhole(const HttpReply& reply, int items) {
        ASSERT_EQ(reply.status, 200) << reply.raw.substr(0, 300);
        ASSERT_TRUE(reply.complete) << reply.head;
        pugi::xml_document document;
        ASSERT_TRUE(document.load_buffer(reply.body.data(), reply.body.size()));
        const pugi::xpath_node_set list = document.select_nodes("//RItemList/Items");
        ASSERT_EQ(list.size(), static_cast<std::size_t>(items));
        for (const int i : {0, items / 2, items - 1}) {
            EXPECT_EQ(list[i].node().attribute("ClientItemHandle").value(), Handle(i));
            EXPECT_STREQ(list[i].node().child_value("Value"), "7");
        }
    }
};

// About 11 MB, below the default MaxReplyBytes of 16 MiB.
TEST_F(LargeReplyTest, AReadOfEightyThousandItemsIsAnsweredWhole) {
    constexpr int kItems = 80000;
    const HttpReply reply = Read(kItems);
    ExpectWhole(reply, kItems);
    EXPECT_GT(reply.body.size(), 8u << 20);
}

// The budget of replies in flight at its least: room for one reply of the largest size.
class SmallestReplyBudgetTest : public LargeReplyTest {
protected:
    static constexpr std::size_t kReplyCap = 256 * 1024;

    void SetUp() override {
        m_runtime.SetRunTimeSetting("WebServer", "MaxReplyBytes", std::to_string(kReplyCap));
        m_runtime.SetRunTimeSetting("WebServer", "MaxRepliesInFlight", "1");
        Launch();
    }
};

TEST_F(SmallestReplyBudgetTest, AReplyUpToTheCapIsAnsweredAgainAndAgain) {
    const std::size_t hundredItems = Read(200).body.size() - Read(100).body.size();
    const std::size_t frame = Read(100).body.size() - hundredItems;
    for (const double part : {0.5, 0.9, 0.995}) {
        const int items = static_cast<int>((part * kReplyCap - frame) * 100 / hundredItems);
        SCOPED_TRACE(std::to_string(items) + " items");
        for (int round = 0; round < 3; ++round) {
            const HttpReply reply = Read(items);
            ExpectWhole(reply, items);
            EXPECT_LE(reply.body.size(), kReplyCap);
            EXPECT_GT(reply.body.size(), part * kReplyCap - hundredItems);
        }
    }
}

}  // namespace
}  // namespace velmora::testing
