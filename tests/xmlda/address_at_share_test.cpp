// One client address at its share of connections, held by requests it never
// finishes: a request it sends on a new connection is answered, and none of
// its requests runs without its answer, so a client never sees a failure for
// a write that happened.
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "xml_da_runtime.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAddress = "127.0.2.1";
constexpr int kHalfOpen = 60;
constexpr int kWrites = 60;
// Each write sets its own memory tag, from 0 to a value of its own.
constexpr int kFirstWriteRegister = 101;
constexpr int kAnswerMs = 20000;

std::string WriteTag(int write) { return "W" + std::to_string(write); }
std::string WrittenValue(int write) { return std::to_string(1000 + write); }

class AddressAtShareTest : public XmlDaRunTimeTest {
protected:
    // The half-open requests outlast the test.
    void SetUp() override {
        m_runtime.SetRunTimeSetting("WebServer", "RequestTimeout", "60000");
        XmlDaRunTimeTest::SetUp();
    }
    void TearDown() override {
        for (const int fd : m_halfOpen) close(fd);
        XmlDaRunTimeTest::TearDown();
    }

    std::string ProjectXml(int modbusPort) const override {
        std::string tags;
        for (int write = 0; write < kWrites; ++write) {
            tags += MemoryTag(WriteTag(write), 2, "0", kFirstWriteRegister + write);
        }
        std::string project = XmlDaRunTimeTest::ProjectXml(modbusPort);
        return project.insert(project.find("</Vars>"), tags);
    }

    // Connections from the address that each send a request line and some
    // headers, never the blank line that ends them.
    void HoldHalfOpenRequests() {
        const std::string half = "POST /soap HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Len";
        for (int i = 0; i < kHalfOpen; ++i) {
            const int fd = www::test::ConnectLoopback(m_webPort, kAddress);
            ASSERT_GE(fd, 0);
            send(fd, half.data(), half.size(), MSG_NOSIGNAL);
            m_halfOpen.push_back(fd);
        }
    }

    std::vector<int> m_halfOpen;
};

TEST_F(AddressAtShareTest, AGetStatusBesideHalfOpenRequestsOfItsOwnAddressIsAnswered) {
    HoldHalfOpenRequests();
    const HttpReply reply = www::test::RawExchangeFrom(
        kAddress, m_webPort,
        www::test::PostRequest("/soap", www::test::Envelope("<GetStatus ClientRequestHandle=\"s\"/>"),
                               www::test::SoapActionHeader("GetStatus")),
        kAnswerMs);
    EXPECT_EQ(reply.status, 200) << reply.raw;
    EXPECT_NE(reply.body.find("<GetStatusResponse"), std::string::npos) << reply.raw;
}

TEST_F(AddressAtShareTest, NoWritePastTheShareTakesEffectWithoutItsAnswer) {
    HoldHalfOpenRequests();
    std::vector<int> statuses(kWrites);
    std::vector<std::thread> writers;
    for (int write = 0; write < kWrites; ++write) {
        writers.emplace_back([&, write] {
            statuses[write] = www::test::RawExchangeFrom(
                                  kAddress, m_webPort,
                                  www::test::PostRequest("/soap",
                                                         www::test::Envelope(WriteRequest(WriteTag(write),
                                                                                          WrittenValue(write))),
                                                         www::test::SoapActionHeader("Write")),
                                  kAnswerMs)
                                  .status;
        });
    }
    for (std::thread& writer : writers) writer.join();
    // Writes are queued in turn: once a later one shows, every one run before it has.
    ASSERT_EQ(Soap("Write", WriteRequest("Setpoint", "99")).status, 200);
    ASSERT_TRUE(WaitForValue("Setpoint", "99")) << m_runtime.Output();

    std::string items;
    for (int write = 0; write < kWrites; ++write) items += ItemXml(WriteTag(write));
    const HttpReply values = Soap("Read", ReadRequest(items, "ReturnItemName=\"true\""));
    ASSERT_EQ(values.status, 200) << values.raw;
    const auto document = Xml(values);
    int answered = 0;
    int tookEffect = 0;
    int unansweredEffects = 0;
    for (int write = 0; write < kWrites; ++write) {
        const std::string path = "//RItemList/Items[@ItemName='" + WriteTag(write) + "']";
        const bool effect = document->select_node(path.c_str()).node().child_value("Value") == WrittenValue(write);
        answered += statuses[write] == 200;
        tookEffect += effect;
        unansweredEffects += effect && statuses[write] != 200;
    }
    EXPECT_GT(answered, 0);
    EXPECT_EQ(unansweredEffects, 0) << "of " << kWrites << " writes " << answered << " were answered";
    EXPECT_EQ(tookEffect, answered) << "every answered write took effect";
}

}  // namespace
}  // namespace velmora::testing
