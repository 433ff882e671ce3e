// Subscriptions over HTTP: subscribe, polled refresh, cancel and expiry.
#include "www_fixture.h"

#include <atomic>
#include <limits>

#include "support/wait_until.h"

namespace velmora::www::test {
namespace {

class SubscriptionTest : public WwwServerTest {
protected:
    // Returns the handle, or an empty string when the reply has none, since pugixml yields "" for
    // a missing attribute. Callers that need the whole document pass a pointer to receive it.
    std::string Subscribe(const std::string& attributes, const std::string& items,
                          std::unique_ptr<pugi::xml_document>* reply = nullptr) {
        auto document = Xml(Soap("Subscribe", "<Subscribe " + attributes +
                                                  "><Options ReturnItemName=\"true\" ReturnErrorText=\"true\"/>"
                                                  "<ItemList>" + items + "</ItemList></Subscribe>"));
        const std::string handle =
            document->select_node("//SubscribeResponse").node().attribute("ServerSubHandle").value();
        // The handle was copied into a string beforehand, so moving the document away does not
        // affect it.
        if (reply) *reply = std::move(document);
        return handle;
    }

    // Sends the handles as given, in order and with repeats, so tests can also pass invalid or
    // doubled ones. ReturnItemName is switched on because ReportedNames reads the names from the
    // reply.
    std::unique_ptr<pugi::xml_document> Refresh(const std::vector<std::string>& handles, bool all = false) {
        std::string children = "<Options ReturnItemName=\"true\"/>";
        for (const std::string& handle : handles) children += "<ServerSubHandles>" + handle + "</ServerSubHandles>";
        return Xml(Soap("SubscriptionPolledRefresh", std::string("<SubscriptionPolledRefresh ReturnAllItems=\"") +
                                                         (all ? "true" : "false") + "\">" + children +
                                                         "</SubscriptionPolledRefresh>"));
    }

    // Collects names over all lists of the reply and keeps duplicates, so a tag reported by two
    // subscriptions appears twice. An item without a name would show up as an empty string.
    static std::vector<std::string> ReportedNames(const pugi::xml_document& document) {
        std::vector<std::string> names;
        for (const pugi::xpath_node& item : document.select_nodes("//RItemList/Items")) {
            names.push_back(item.node().attribute("ItemName").value());
        }
        return names;
    }

    // Client handles are numbered from c1 anew in each call, so two subscriptions may use the same
    // ones.
    static std::string Items(std::initializer_list<const char*> names) {
        std::string text;
        int handle = 0;
        for (const char* name : names) {
            text += "<Items ItemName=\"" + std::string(name) + "\" ClientItemHandle=\"c" + std::to_string(++handle) + "\"/>";
        }
        return text;
    }

    using Names = std::vector<std::string>;
};

TEST_F(SubscriptionTest, WithoutValuesFirstRefreshReportsAllThenOnlyChanges) {
    std::unique_ptr<pugi::xml_document> reply;
    // No values are asked for, so the reply tells the client nothing about the tags yet, and the
    // first refresh has to bring them.
    const std::string handle = Subscribe("SubscriptionPingRate=\"60\"", Items({"Level", "Nope", "Modbus.Ch1.Dev1.Temp"}), &reply);
    ASSERT_FALSE(handle.empty());
    EXPECT_STREQ(reply->select_node("//SubscribeResponse/RItemList").node().attribute("RevisedSamplingRate").value(), "1000");
    const pugi::xpath_node_set values = reply->select_nodes("//RItemList/Items/ItemValue");
    // There is one ItemValue for each requested item, the unknown one included, so the index
    // follows the request.
    ASSERT_EQ(values.size(), 3u);
    // The found item is a placeholder here: no type, no value and bad quality, not the current 5.
    EXPECT_STREQ(values[0].node().attribute("ValueTypeQualifier").value(), "");
    EXPECT_STREQ(values[0].node().child_value("Value"), "");
    EXPECT_STREQ(values[0].node().child("Quality").attribute("QualityField").value(), "bad");
    EXPECT_STREQ(values[1].node().attribute("ResultID").value(), "E_UNKNOWNITEMNAME");
    EXPECT_TRUE(reply->select_node("//Errors[@ID='E_UNKNOWNITEMNAME']/Text"));

    // "Nope" was reported once in the Subscribe reply and is not repeated by a refresh.
    EXPECT_EQ(ReportedNames(*Refresh({handle})), (Names{"Level", "Modbus.Ch1.Dev1.Temp"}));
    // The previous refresh counted as telling both values, so an unchanged source gives an empty
    // list.
    EXPECT_EQ(ReportedNames(*Refresh({handle})), Names{});
    // A value changes the way a Modbus master's write would change a memory tag.
    m_source.SetTag("Level", MakeWordTag(9));
    const auto changed = Refresh({handle});
    EXPECT_EQ(ReportedNames(*changed), (Names{"Level"}));
    EXPECT_STREQ(changed->select_node("//RItemList/Items").node().child_value("Value"), "9");
    EXPECT_STREQ(changed->select_node("//RItemList").node().attribute("SubscriptionHandle").value(), handle.c_str());
    // Quality alone counts as a change.
    m_source.SetTag("Level", MakeWordTag(9, 0));
    // The value is still 9; only the quality passed to MakeWordTag differs from the last report.
    EXPECT_EQ(ReportedNames(*Refresh({handle})), (Names{"Level"}));
}

// Every change of a floating-point value is reported, however small; the same
// bits again are not.
TEST_F(SubscriptionTest, EveryFloatChangeIsReported) {
    // NaN never equals itself in a floating-point comparison, so an equality test on the values
    // would report it at every refresh. The "same NaN" step rules that out.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        const char* name;
        double value;
        bool reported;
    };
    // The order matters, since each step is compared with what the step before it left behind. 0.0
    // and -0.0 compare equal as numbers but differ in their sign bit, so that step must be
    // reported. Near 21.5 neighbouring 32-bit floats lie about 1.9e-6 apart, so a comparison after
    // narrowing to float would lose the added 1e-7.
    const Step steps[] = {
        {"zero", 0.0, true},
        {"tiny", 1e-7, true},
        {"2.5e-6", 2.5e-6, true},
        {"2.0e-6", 2.0e-6, true},
        {"same again", 2.0e-6, false},
        {"21.5", 21.5, true},
        {"21.5 plus 1e-7", 21.5000001, true},
        {"zero again", 0.0, true},
        {"negative zero", -0.0, true},
        {"NaN", nan, true},
        {"same NaN", nan, false},
    };
    // Values on reply make the subscription start from the tag's current value, so the first step
    // is a real change to 0.0 and not just a first report.
    const std::string handle = Subscribe("ReturnValuesOnReply=\"true\"", Items({"Modbus.Ch1.Dev1.Temp"}));
    for (const Step& step : steps) {
        m_source.SetTag("Modbus.Ch1.Dev1.Temp", MakeFloatTag(step.value));
        EXPECT_EQ(ReportedNames(*Refresh({handle})), step.reported ? Names{"Modbus.Ch1.Dev1.Temp"} : Names{})
            << step.name;
    }
}

TEST_F(SubscriptionTest, WithValuesOnReplyOnlyChangesAreReported) {
    std::unique_ptr<pugi::xml_document> reply;
    const std::string handle = Subscribe("ReturnValuesOnReply=\"true\"", Items({"Level"}), &reply);
    EXPECT_STREQ(reply->select_node("//ItemValue").node().child_value("Value"), "5");
    // The 5 in the Subscribe reply counts as told, so nothing is left for the first refresh.
    EXPECT_EQ(ReportedNames(*Refresh({handle})), Names{});
    // ReturnAllItems skips the comparison with what was told. Asking twice shows that being
    // reported does not silence an item for the next such refresh.
    EXPECT_EQ(ReportedNames(*Refresh({handle}, true)), (Names{"Level"}));
    EXPECT_EQ(ReportedNames(*Refresh({handle}, true)), (Names{"Level"}));
}

TEST_F(SubscriptionTest, NoneTimeAndUnknownTypesCountAsAChangeOnEveryRefresh) {
    for (const uint16_t type : {0, 9, 12}) {
        XmlDaItem item = MakeWordTag(0);
        // Both the item's type and its value's type are set, so the two agree and only the type
        // number sets these tags apart from an ordinary one.
        item.itemType = item.value.type = type;
        m_source.SetTag("Odd" + std::to_string(type), item);
    }
    const std::string handle = Subscribe("ReturnValuesOnReply=\"true\"", Items({"Odd0", "Odd9", "Odd12", "Level"}));
    for (int refresh = 0; refresh < 3; ++refresh) {
        // Nothing in the source changes between the three refreshes, yet the odd types come back
        // each time. Level is the control: it stays out because its unchanged value can be
        // compared.
        EXPECT_EQ(ReportedNames(*Refresh({handle})), (Names{"Odd0", "Odd9", "Odd12"})) << "refresh " << refresh;
    }
}

TEST_F(SubscriptionTest, InvalidHandlesAndVanishedTags) {
    const std::string handle = Subscribe("ReturnValuesOnReply=\"true\"", Items({"Level"}));
    // The tag disappears after the subscription was made. The subscription itself stays valid, and
    // its item turns into an error entry.
    m_source.RemoveTag("Level");
    const auto document = Refresh({"999999", handle});
    EXPECT_STREQ(document->select_node("//InvalidServerSubHandles").node().child_value(), "999999");
    // The invalid handle is listed on its own and gets no RItemList; the valid one in the same
    // request is still answered.
    EXPECT_EQ(document->select_nodes("//RItemList").size(), 1u);
    EXPECT_STREQ(document->select_node("//RItemList/Items").node().attribute("ResultID").value(), "E_UNKNOWNITEMNAME");
    m_source.SetTag("Level", MakeWordTag(5));
    // The tag returns with 5, the value last told. The error in between did not wipe that memory,
    // so nothing is reported.
    EXPECT_EQ(ReportedNames(*Refresh({handle})), Names{});
}

TEST_F(SubscriptionTest, ASubscriptionNamedAgainIsReportedOnce) {
    const std::string handle = Subscribe("", Items({"Level", "Modbus.Ch1.Dev1.Temp"}));
    const std::string other = Subscribe("", Items({"Level"}));
    // The same number in other texts (leading zero, blank) names the same subscription.
    const auto document = Refresh({handle, "0" + handle, other, " " + handle, handle}, true);
    std::vector<std::string> lists;
    for (const pugi::xpath_node& list : document->select_nodes("//RItemList")) {
        lists.push_back(list.node().attribute("SubscriptionHandle").value());
    }
    // Five handle texts go out and two lists come back, in the order in which the subscriptions
    // were first named.
    EXPECT_EQ(lists, (Names{handle, other}));
    // Level appears twice because both subscriptions contain it; repeats are dropped per
    // subscription, not per tag.
    EXPECT_EQ(ReportedNames(*document), (Names{"Level", "Modbus.Ch1.Dev1.Temp", "Level"}));
}

TEST_F(SubscriptionTest, ExpiredSubscriptionsGoWithoutAnotherSubscribe) {
    const std::string shortOne = Subscribe("SubscriptionPingRate=\"10\"", Items({"Level"}));
    const std::string longOne = Subscribe("SubscriptionPingRate=\"60\"", Items({"Level"}));
    const auto invalid = [this](const std::string& handle) {
        return Refresh({handle})->select_nodes("//InvalidServerSubHandles").size();
    };
    // One tick short of the 15000 after which the short subscription expires. The refresh restarts
    // its interval, so the next 15000 ticks count from here and not from the Subscribe.
    m_tick += 14999;
    EXPECT_EQ(invalid(shortOne), 0u) << "a refresh within the interval makes it current again";
    m_tick += 15000;
    // No Subscribe comes: the expiry timer alone removes it.
    EXPECT_TRUE(velmora::testing::WaitUntil([this] { return m_service.Subscriptions().Count() == 1; },
                                            std::chrono::seconds(5)));
    // Asked only after the wait, so this refresh cannot be what removed the subscription.
    EXPECT_EQ(invalid(shortOne), 1u);
    EXPECT_EQ(invalid(longOne), 0u);
    // The refresh just above restarted the long interval; 60000 more ticks bring it to its end as
    // well.
    m_tick += 60000;
    EXPECT_TRUE(velmora::testing::WaitUntil([this] { return m_service.Subscriptions().Count() == 0; },
                                            std::chrono::seconds(5)));
    // Item weight is counted apart from the subscriptions, so it is checked separately: a leak
    // here would use up the limit while the count reads zero.
    EXPECT_EQ(m_service.Subscriptions().ItemWeight(), 0u);
}

// Clients that subscribe and go away, all day: thousands of subscriptions left
// to expire are all removed by the timer, round after round, and nothing stays.
// Each round fills the share of the test's one address.
TEST_F(SubscriptionTest, ThousandsOfAbandonedSubscriptionsAreRemovedRoundAfterRound) {
    // Eight rounds of 250 make 2000 subscriptions. If expiry did not give the room back, a later
    // round would already fail at its Subscribe.
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < 250; ++i) {
            ASSERT_FALSE(Subscribe("SubscriptionPingRate=\"10\"", Items({"Level"})).empty()) << round << " " << i;
        }
        // The tick stands still while a round subscribes, so one step past 15000 makes all 250
        // expire together.
        m_tick += 15001;
        EXPECT_TRUE(velmora::testing::WaitUntil([this] { return m_service.Subscriptions().Count() == 0; },
                                                std::chrono::seconds(5)))
            << "round " << round;
        EXPECT_EQ(m_service.Subscriptions().ItemWeight(), 0u);
        // The address record must go too, or clients that never return would each leave one
        // behind.
        EXPECT_EQ(m_service.Subscriptions().AddressCount(), 0u);
    }
}

TEST_F(SubscriptionTest, CancelAnswersTheSameTwice) {
    const std::string handle = Subscribe("", Items({"Level"}));
    const std::string cancel = "<SubscriptionCancel ServerSubHandle=\"" + handle + "\" ClientRequestHandle=\"c9\"/>";
    const auto first = Xml(Soap("SubscriptionCancel", cancel));
    // By now the subscription is gone, so this request names an unknown handle. It must be
    // answered like the first, without an error.
    const auto second = Xml(Soap("SubscriptionCancel", cancel));
    for (const auto* document : {first.get(), second.get()}) {
        const pugi::xml_node response = document->select_node("//SubscriptionCancelResponse").node();
        EXPECT_STREQ(response.attribute("ClientRequestHandle").value(), "c9");
        EXPECT_FALSE(response.first_child());
    }
    // Shows that the cancel took effect, which the two equal replies alone do not prove.
    EXPECT_EQ(Refresh({handle})->select_nodes("//InvalidServerSubHandles").size(), 1u);
}

// Subscribe straight on the service, with limits small enough to reach.
class SubscriptionLimitsTest : public ::testing::Test {
protected:
    // The default allows two subscriptions and an item weight of four in total. The service reads
    // m_tick through the lambda whenever it needs the time, so tests move time by changing the
    // member.
    explicit SubscriptionLimitsTest(SubscriptionLimits limits = {2, 4}) : m_service(m_source, [this] { return m_tick.load(); }, limits) {
        m_source.SetTag("Level", MakeWordTag(5));
        m_source.SetTag("Temp", MakeFloatTag(1.5));
    }

    std::unique_ptr<pugi::xml_document> Subscribe(const std::vector<std::string>& names,
                                                  const std::string& address = "127.0.0.1") {
        std::string items;
        for (const std::string& name : names) items += "<Items ItemName=\"" + name + "\"/>";
        CSoapRequest request;
        // There is no connection here to take an address from, so it is set by hand. The
        // per-address share is counted by this text.
        request.SetClientAddress(address);
        EXPECT_EQ(request.Load(Envelope("<Subscribe><Options ReturnErrorText=\"true\"/><ItemList>" + items +
                                        "</ItemList></Subscribe>"),
                               true),
                  SoapReadError::kNone);
        auto reply = std::make_unique<pugi::xml_document>();
        EXPECT_TRUE(reply->load_string(m_service.Subscribe(request).c_str()));
        return reply;
    }

    // An empty result means that the Subscribe was refused; the tests use it as their sign of
    // success or failure.
    static std::string Handle(const pugi::xml_document& reply) {
        return reply.select_node("//SubscribeResponse").node().attribute("ServerSubHandle").value();
    }

    // The reply is ignored; tests judge a cancel by the room it frees.
    void Cancel(const std::string& handle) {
        CSoapRequest request;
        request.Load(Envelope("<SubscriptionCancel ServerSubHandle=\"" + handle + "\"/>"), true);
        m_service.SubscriptionCancel(request);
    }

    // Source and tick come before the service, which is built on them. Members are destroyed in
    // reverse order, so the service ends while both still exist. The tick is atomic because the
    // service's expiry timer may read it while a test changes it.
    CFakeXmlDaSource m_source;
    std::atomic<uint32_t> m_tick{1000};
    CXmlDaService m_service;
};

// Per client address: two subscriptions and three items, of eight and a hundred.
class SubscriptionShareTest : public SubscriptionLimitsTest {
protected:
    // The per-address figures are far below the totals of 8 and 100, so a refusal in these tests
    // comes from the share and not from the overall limit.
    SubscriptionShareTest() : SubscriptionLimitsTest({8, 100, 2, 3}) {}
};

TEST_F(SubscriptionShareTest, HandlesAreRandomTextAndAnAddressPastItsShareIsRefused) {
    const std::string first = Handle(*Subscribe({"Level"}, "10.0.0.1"));
    const std::string second = Handle(*Subscribe({"Level"}, "10.0.0.1"));
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(Handle(*Subscribe({"Level"}, "10.0.0.1")), "") << "a third subscription of one address";
    // Four items against a share of three. The name list repeats two tags, so repeats count as
    // separate items.
    EXPECT_EQ(Handle(*Subscribe({"Level", "Temp", "Level", "Temp"}, "10.0.0.2")), "") << "four items of one address";
    // Three items fill the share exactly. This would fail if the refused request just before had
    // left part of its items counted for the address.
    EXPECT_FALSE(Handle(*Subscribe({"Level", "Temp", "Level"}, "10.0.0.2")).empty());
    // Two addresses hold subscriptions, and neither the repeated nor the refused requests have
    // added a record.
    EXPECT_EQ(m_service.Subscriptions().AddressCount(), 2u);
    Cancel(first);
    EXPECT_FALSE(Handle(*Subscribe({"Level"}, "10.0.0.1")).empty()) << "a cancel gives the address room again";
}

// Thousands of cycles over many addresses, ended by cancel and by expiry:
// the record of an address goes with its last subscription.
TEST_F(SubscriptionShareTest, AddressRecordsGoWithTheirLastSubscription) {
    for (int cycle = 0; cycle < 2000; ++cycle) {
        // 2000 cycles over 250 addresses bring each address back eight times, so a record or share
        // left over from an earlier cycle would add up.
        const std::string address = "10.1." + std::to_string(cycle % 250) + ".9";
        const std::string cancelled = Handle(*Subscribe({"Level"}, address));
        const std::string expiring = Handle(*Subscribe({"Temp"}, address));
        // Two subscriptions are exactly the share of one address, so this also fails if an earlier
        // one was not released.
        ASSERT_FALSE(cancelled.empty() || expiring.empty()) << cycle;
        Cancel(cancelled);
        // No ping rate was sent, and 15000 ticks are enough for such a subscription to expire.
        m_tick += 15000;
        // The service's expiry timer may come first.
        m_service.Subscriptions().PurgeExpired(m_tick);
        // Checked inside the loop, so a failure names the cycle in which the first record stayed
        // behind.
        ASSERT_EQ(m_service.Subscriptions().Count(), 0u) << cycle;
        ASSERT_EQ(m_service.Subscriptions().AddressCount(), 0u) << cycle;
    }
    EXPECT_EQ(m_service.Subscriptions().Count(), 0u);
    EXPECT_EQ(m_service.Subscriptions().ItemWeight(), 0u);
}

TEST_F(SubscriptionLimitsTest, PastALimitNothingIsKeptAndFoundItemsReportOutOfMemory) {
    // Weight 3 of 4 is now in use: Level counts twice because it is listed twice.
    EXPECT_FALSE(Handle(*Subscribe({"Level", "Temp", "Level"})).empty());
    // The two known items alone would bring the weight to 3 + 2 = 5, past the limit of 4.
    const auto refused = Subscribe({"Level", "Temp", "Nope"});
    EXPECT_EQ(Handle(*refused), "");
    const pugi::xpath_node_set values = refused->select_nodes("//RItemList/Items/ItemValue");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_STREQ(values[0].node().attribute("ResultID").value(), "E_OUTOFMEMORY");
    EXPECT_STREQ(values[0].node().attribute("ItemName").value(), "Level");
    EXPECT_STREQ(values[1].node().attribute("ResultID").value(), "E_OUTOFMEMORY");
    // The refusal does not hide the other error: an item that does not exist keeps its own code
    // instead of E_OUTOFMEMORY.
    EXPECT_STREQ(values[2].node().attribute("ResultID").value(), "E_UNKNOWNITEMNAME");
    EXPECT_TRUE(refused->select_node("//Errors[@ID='E_OUTOFMEMORY']/Text"));
    // The count and the weight are those from before the refused request, so not even the items
    // that would have fitted were kept.
    EXPECT_EQ(m_service.Subscriptions().Count(), 1u);
    EXPECT_EQ(m_service.Subscriptions().ItemWeight(), 3u);

    // 3 + 1 = 4 reaches the limit exactly, which is still allowed.
    const std::string second = Handle(*Subscribe({"Temp"}));
    EXPECT_FALSE(second.empty()) << "the last item that fits";
    // An empty list adds no weight, so this refusal comes from the limit of two subscriptions.
    EXPECT_EQ(Handle(*Subscribe({})), "") << "no third subscription, even an empty one";
    Cancel(second);
    // A long name weighs once per 256 bytes of it.
    m_source.SetTag(std::string(300, 'L'), MakeWordTag(1));
    m_source.SetTag(std::string(200, 'L'), MakeWordTag(1));
    // 300 bytes weigh 2, and 3 + 2 = 5 is too much. The 200 bytes below weigh 1, and 3 + 1 = 4
    // fits.
    EXPECT_EQ(Handle(*Subscribe({std::string(300, 'L')})), "");
    EXPECT_FALSE(Handle(*Subscribe({std::string(200, 'L')})).empty());
    EXPECT_EQ(m_service.Subscriptions().ItemWeight(), 4u);
}

TEST_F(SubscriptionLimitsTest, AFloodStaysWithinTheLimitsAndCancelledRoomIsReused) {
    std::vector<std::string> kept;
    for (int i = 0; i < 300; ++i) {
        const std::string handle = Handle(*Subscribe({"Level"}));
        if (!handle.empty()) kept.push_back(handle);
    }
    // With one item each, the subscription limit of two is reached first; the weight is then only
    // 2 of 4.
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(m_service.Subscriptions().Count(), 2u);
    for (const std::string& handle : kept) Cancel(handle);
    // Each cycle takes weight 2 and gives it back. If a cancel released even one unit too few, the
    // limit of 4 would stop the loop after a few rounds.
    for (int i = 0; i < 1000; ++i) {
        const std::string handle = Handle(*Subscribe({"Level", "Temp"}));
        ASSERT_FALSE(handle.empty()) << i;
        Cancel(handle);
    }
    EXPECT_EQ(m_service.Subscriptions().Count(), 0u);
    EXPECT_EQ(m_service.Subscriptions().ItemWeight(), 0u);
}

TEST(SubscriptionExpiry, IntervalsAndTickWrap) {
    // The start lies 4096 ticks before the 32-bit counter wraps, and the interval is 15000.
    CSubscription subscription("h", "127.0.0.1", 0xFFFFF000u, 15000);
    // This unsigned sum already wraps: 14999 - 4096 = 10903, a tick smaller than the start.
    EXPECT_FALSE(subscription.IsExpired(0xFFFFF000u + 14999));
    // The counter wrapped: the activity restarts from the new tick.
    EXPECT_FALSE(subscription.IsExpired(5));
    // Counted straight across the wrap from the first start, 4096 + 5 + 14999 = 19100 ticks would
    // be past the interval. Not being expired here shows that the count restarted at 5. The calls
    // build on each other, so their order must stay.
    EXPECT_FALSE(subscription.IsExpired(5 + 14999));
    EXPECT_TRUE(subscription.IsExpired(5 + 15000));
}

TEST(SubscribedItem, AValueCountsAsUnchangedOnlyWithTheSameTypeValueAndQuality) {
    const std::string longText(40, 's');
    const XmlDaItem remembered[] = {MakeStringTag(longText), MakeWordTag(7)};
    // The first field is an index into the remembered values above: 0 is the long text, 1 the word
    // 7. The rows vary value, quality and type, and the last row pairs the word 7 with the text
    // "7", where only the type tells them apart.
    const struct {
        int remembered;
        XmlDaItem now;
        bool unchanged;
    } cases[] = {
        {0, MakeStringTag(longText), true},
        {0, MakeStringTag(longText + "!"), false},
        {0, MakeStringTag(longText, 0), false},
        {0, MakeWordTag(7), false},
        {1, MakeWordTag(7), true},
        {1, MakeWordTag(8), false},
        {1, MakeStringTag("7"), false},
    };
    for (const auto& c : cases) {
        // A fresh subscription for each row, so nothing remembered carries over. The item is a
        // reference obtained from it and is used only while the subscription lives.
        CSubscription subscription("h", "127.0.0.1", 0, 15000);
        CSubscribedItem& item = subscription.AddItem("Tag", "h");
        item.Remember(remembered[c.remembered].value, remembered[c.remembered].quality);
        EXPECT_EQ(item.Unchanged(c.now.value, c.now.quality), c.unchanged)
            << c.remembered << " " << c.now.value.type << " " << c.now.valueText;
    }
    // A String without text equals nothing, itself included.
    XmlDaValue empty;
    empty.type = 8;
    CSubscription subscription("h", "127.0.0.1", 0, 15000);
    CSubscribedItem& item = subscription.AddItem("Tag", "h");
    // The very same object is remembered and compared, with equal quality, so only the missing
    // text can make the result false.
    item.Remember(empty, 192);
    EXPECT_FALSE(item.Unchanged(empty, 192));
}

}  // namespace
}  // namespace velmora::www::test
