// The replies being built at once share one budget: a request whose reply
// outgrows what is left is answered 503 and builds nothing more, and what it
// held is given back.
#include <string>

#include "web/soap_reply.h"
#include "www_fixture.h"

namespace velmora::www::test {
namespace {

constexpr std::size_t kBudget = 64 * 1024;

class ReplyBudgetTest : public WwwServerTest {
protected:
    void AdjustOptions(WebServerOptions& options) override { options.maxRepliesInFlight = kBudget; }
};

TEST_F(ReplyBudgetTest, AReplyPastTheBudgetIsAnswered503AndTheBudgetIsGivenBack) {
    const std::string item = "<Items ItemName=\"Level\"/>";
    const struct {
        const char* method;
        std::string inner;
    } large[] = {
        {"Read", "<Read><ItemList>" + Repeated(2000, item) + "</ItemList></Read>"},
        {"GetProperties", "<GetProperties ReturnPropertyValues=\"true\">" +
                              Repeated(40, "<ItemIDs ItemName=\"Level\"/>") +
                              Repeated(40, "<PropertyNames>ns:foo</PropertyNames>") + "</GetProperties>"},
    };
    m_source.SetItems("", {{"Level", "Level", true}});
    for (int round = 0; round < 100; ++round) {
        for (const auto& c : large) {
            const HttpReply reply = Soap(c.method, c.inner);
            ASSERT_EQ(reply.status, 503) << c.method << "\n" << reply.raw.substr(0, 300);
            EXPECT_NE(reply.body.find("Too many replies in flight"), std::string::npos) << reply.body;
        }
    }
    const HttpReply small = Soap("Read", "<Read><ItemList>" + Repeated(10, item) + "</ItemList></Read>");
    EXPECT_EQ(small.status, 200) << small.raw.substr(0, 300);
    EXPECT_NE(small.body.find("<RItemList>"), std::string::npos);
}

// A reply text built without a charge (a document's text) is charged when it
// becomes the reply: one past the budget is answered 503 all the same.
TEST_F(ReplyBudgetTest, AReplyTextBuiltUnchargedIsChargedWhenItIsHandedOver) {
    m_forms.Define("Text", [](CWebRequest& request, const std::string&, const std::string& text) {
        SendSoapReply(request, 200, std::string(std::stoul(text), 'x'));
    });
    const struct {
        std::size_t bytes;
        int status;
    } cases[] = {{kBudget / 2, 200}, {kBudget + 1, 503}, {kBudget - 1024, 200}};
    for (const auto& c : cases) {
        const HttpReply reply =
            RawExchange(m_port, PostRequest("/soap", std::to_string(c.bytes), SoapActionHeader("Text")));
        EXPECT_EQ(reply.status, c.status) << c.bytes;
        if (c.status == 200) {
            EXPECT_EQ(reply.body, std::string(c.bytes, 'x'));
        }
    }
}

// One client address builds at most its share of the budget at once, so that
// its requests leave room for other clients' replies.
class ReplyShareTest : public WwwServerTest {
protected:
    void AdjustOptions(WebServerOptions& options) override {
        options.maxRepliesInFlight = 1024 * 1024;
        options.maxRepliesPerAddress = 32 * 1024;
    }
};

TEST_F(ReplyShareTest, AReplyPastTheAddressShareIsAnswered503ThoughTheBudgetHasRoom) {
    m_source.SetItems("", {{"Level", "Level", true}});
    const std::string item = "<Items ItemName=\"Level\"/>";
    const struct {
        int items;
        int status;
    } cases[] = {{10, 200}, {400, 503}, {10, 200}};
    for (const auto& c : cases) {
        const HttpReply reply = Soap("Read", "<Read><ItemList>" + Repeated(c.items, item) + "</ItemList></Read>");
        EXPECT_EQ(reply.status, c.status) << c.items << " items\n" << reply.raw.substr(0, 300);
    }
}

}  // namespace
}  // namespace velmora::www::test
