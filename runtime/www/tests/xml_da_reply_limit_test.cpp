// Every XML-DA reply is bounded in bytes: a request whose reply would pass the
// service's limit throws CReplyTooLarge instead of building on.
#include <gtest/gtest.h>

#include "fake_xml_da_source.h"
#include "soap_texts.h"
#include "xmlda/xml_da_service.h"

namespace velmora::www::test {
namespace {

// 65536 bytes: small enough for a few hundred or a few thousand short items to pass it.
constexpr std::size_t kSmallLimit = 64 * 1024;

using Operation = std::string (CXmlDaService::*)(const CSoapRequest&);

// Two services share one source and one tick and differ only in their byte limit. The large one
// shows how long a reply would have been, the small one that it is stopped.
class ReplyLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_source.SetTag("Level", MakeWordTag(5));
        // Browse needs an entry under the empty path to have something to report; SetTag alone
        // gives Read a value to find.
        m_source.SetItems("", {{"Level", "Level", true}});
    }

    // Calls the service directly through a member pointer, without HTTP, so that CReplyTooLarge
    // reaches the test instead of being turned into a reply. The load is checked with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    static std::string Run(CXmlDaService& service, Operation operation, const std::string& inner) {
        CSoapRequest request;
        EXPECT_EQ(request.Load(Envelope(inner), true), SoapReadError::kNone);
        return (service.*operation)(request);
    }

    // A subscription of the items in the service; its handle.
    static std::string Subscribe(CXmlDaService& service, const std::string& items) {
        const std::string reply = Run(service, &CXmlDaService::Subscribe, "<Subscribe><ItemList>" + items +
                                                                              "</ItemList></Subscribe>");
        // 17 is the length of the searched text including its opening quote, so the handle starts
        // there and runs to the next quote. The reply must contain a handle.
        const std::size_t at = reply.find("ServerSubHandle=\"") + 17;
        return reply.substr(at, reply.find('"', at) - at);
    }

    CFakeXmlDaSource m_source;
    // The tick stands still at 1000, so no subscription ages during a test. Source and ticks are
    // declared before the services because those are constructed from them.
    TickSource m_ticks = [] { return 1000u; };
    CXmlDaService m_bounded{m_source, m_ticks, {}, kSmallLimit};
    // 64u << 20 is 67108864 bytes, about a thousand times the small limit and far above what these
    // cases produce.
    CXmlDaService m_unbounded{m_source, m_ticks, {}, 64u << 20};
};

// The cases grow in different ways: 2000 listed items, 40 items times 40 property names (1600
// pairs), and one browsed element with 2000 property names. With 2000 entries, about 33 bytes for
// one of them already pass 65536.
TEST_F(ReplyLimitTest, EveryOperationStopsAtTheLimit) {
    const std::string item = "<Items ItemName=\"Level\" ClientItemHandle=\"handle\"/>";
    const std::string unknown = "<Items ItemName=\"No.Such.Tag\"/>";
    const struct {
        const char* what;
        Operation operation;
        std::string inner;
    } cases[] = {
        {"Read", &CXmlDaService::Read, "<Read><ItemList>" + Repeated(2000, item) + "</ItemList></Read>"},
        {"Read of unknown names", &CXmlDaService::Read,
         "<Read><ItemList>" + Repeated(2000, unknown) + "</ItemList></Read>"},
        {"GetProperties", &CXmlDaService::GetProperties,
         "<GetProperties ReturnPropertyValues=\"true\">" + Repeated(40, "<ItemIDs ItemName=\"Level\"/>") +
             Repeated(40, "<PropertyNames>ns:foo</PropertyNames>") + "</GetProperties>"},
        {"Browse", &CXmlDaService::Browse,
         "<Browse ReturnPropertyValues=\"true\">" + Repeated(2000, "<PropertyNames>value</PropertyNames>") +
             "</Browse>"},
    };
    for (const auto& c : cases) {
        // This check keeps the next one meaningful: the same request does succeed elsewhere with a
        // reply longer than the small limit, so the throw is due to size and not to a bad request.
        EXPECT_GT(Run(m_unbounded, c.operation, c.inner).size(), kSmallLimit) << c.what;
        EXPECT_THROW(Run(m_bounded, c.operation, c.inner), CReplyTooLarge) << c.what;
    }
}

TEST_F(ReplyLimitTest, ARefreshStopsAtTheLimitAndAnswersOnceTheListIsSmaller) {
    // The Subscribe reply for 600 items must itself fit the limit, or the throw would come here.
    // The refresh with values then needs more than about 109 bytes per item to pass it.
    const std::string many = Subscribe(m_bounded, Repeated(600, "<Items ItemName=\"Level\"/>"));
    const std::string few = Subscribe(m_bounded, Repeated(10, "<Items ItemName=\"Level\"/>"));
    const auto refresh = [&](const std::string& handle) {
        return Run(m_bounded, &CXmlDaService::SubscriptionPolledRefresh,
                   "<SubscriptionPolledRefresh ReturnAllItems=\"true\"><ServerSubHandles>" + handle +
                       "</ServerSubHandles></SubscriptionPolledRefresh>");
    };
    EXPECT_THROW(refresh(many), CReplyTooLarge);
    // The same service answers a smaller refresh after the throw, so a stopped reply does not
    // leave it unusable.
    EXPECT_NE(refresh(few).find("<RItemList SubscriptionHandle=\"" + few + "\">"), std::string::npos);
}

// A refresh that stops at the limit tells nothing: its changes come with the
// next refresh that fits.
TEST_F(ReplyLimitTest, ARefreshPastTheLimitLeavesItsChangesUntold) {
    m_source.SetTag("Flow", MakeWordTag(1));
    m_source.SetTag("Text", MakeStringTag("short"));
    m_source.SetItems("", {{"Flow", "Flow", true}, {"Text", "Text", true}});
    // With ReturnValuesOnReply the client has been told Flow 1 and "short", so the refreshes below
    // have only later changes to report. Flow is listed first, so its change is met before the
    // long texts; Text is listed twice to double its size.
    const std::string subscribed =
        Run(m_bounded, &CXmlDaService::Subscribe,
            "<Subscribe ReturnValuesOnReply=\"true\"><ItemList><Items ItemName=\"Flow\"/><Items ItemName=\"Text\"/>"
            "<Items ItemName=\"Text\"/></ItemList></Subscribe>");
    const std::size_t at = subscribed.find("ServerSubHandle=\"") + 17;
    const std::string handle = subscribed.substr(at, subscribed.find('"', at) - at);
    const auto refresh = [&] {
        return Run(m_bounded, &CXmlDaService::SubscriptionPolledRefresh,
                   "<SubscriptionPolledRefresh><ServerSubHandles>" + handle +
                       "</ServerSubHandles></SubscriptionPolledRefresh>");
    };
    m_source.SetTag("Flow", MakeWordTag(2));
    // One text of 32768 bytes would fit. The two subscribed copies make 65536 before any markup,
    // which is past the limit.
    m_source.SetTag("Text", MakeStringTag(std::string(kSmallLimit / 2, 'x')));
    EXPECT_THROW(refresh(), CReplyTooLarge);
    m_source.SetTag("Text", MakeStringTag("short"));  // back to what the client was told
    // With Text back at its old value, Flow is the only difference left. Had the failed refresh
    // remembered the 2 as told, this one would be silent and the client would never learn of it.
    const std::string told = refresh();  // Flow, 2
    EXPECT_NE(told.find("<Value xsi:type=\"xsd:unsignedShort\">2</Value>"), std::string::npos) << told;
}

}  // namespace
}  // namespace velmora::www::test
