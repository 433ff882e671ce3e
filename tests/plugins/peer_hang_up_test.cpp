// A device that closes its TCP connection after every reply (as some
// serial-to-Ethernet converters do) is read on every poll: the closed
// connection is opened again before the next request.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "plugin_host_fixture.h"

namespace plugin_test {
namespace {

using velmora::drivers::kTypeWord;

constexpr int kGood = 192;
// Every wait ends on an event; this only bounds a run that goes wrong.
constexpr std::chrono::seconds kEventDeadline{90};

class HangingUpDeviceTest : public HostedPluginTest {};

// Two packets, so the peer also closes between two requests of one poll.
TEST_P(HangingUpDeviceTest, IsReadGoodOnEveryPoll) {
    CPythonPeer& peer = hosted->ScriptedPeer();
    peer.Set(Table::HoldingRegisters, 0, 1111);
    peer.Set(Table::HoldingRegisters, 499, 2222);
    peer.SetHangUpAfterReply(true);
    struct Watched {
        const void* tag;
        const char* address;
        uint16_t value;
    };
    const void* device = users[0];
    const std::vector<Watched> tags{{users[1], "1", 1111}, {users[2], "500", 2222}};
    void* handle = hosted->Device(hosted->Channel(1000), device);
    for (const Watched& tag : tags) hosted->Tag(handle, 3, tag.address, kTypeWord, tag.tag);
    ASSERT_EQ(1, Api().DOStart(20));
    EXPECT_TRUE(Log().WaitUntil([&](const Events& events) { return Count(events, device, EventKind::Polled) >= 6; },
                                kEventDeadline));
    const Events events = Log().Snapshot();
    ASSERT_EQ(1, Api().DOStop());

    for (const Watched& tag : tags) {
        const Events reads = Of(events, tag.tag, EventKind::TagRead);
        ASSERT_GE(reads.size(), 5u);
        for (const Event& read : reads) {
            EXPECT_EQ(kGood, read.quality) << tag.address;
            if (read.quality == kGood) {
                EXPECT_EQ(tag.value, read.value.value.word);
            }
        }
    }
    EXPECT_TRUE(Of(events, nullptr, EventKind::Log).empty());
}

INSTANTIATE_TEST_SUITE_P(TcpWithoutTransactionId, HangingUpDeviceTest,
                         ::testing::Values(PythonPeered(CaseNamed("netframe")), PythonPeered(CaseNamed("nettext"))),
                         CaseName);

}  // namespace
}  // namespace plugin_test
