// Two plug-ins in one process, and the transaction identifier rule of netmbap.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "libmodbus_peer.h"
#include "plugin_host_fixture.h"

namespace plugin_test {
namespace {

using namespace std::chrono_literals;
using velmora::drivers::kTypeWord;

constexpr int kGood = 192;

const PluginCase& CaseNamed(const std::string& name) {
    return *std::find_if(std::begin(kPluginCases), std::end(kPluginCases),
                         [&](const PluginCase& pluginCase) { return name == pluginCase.name; });
}

size_t GoodReads(const Events& events, const void* who, uint16_t value) {
    const auto reads = Of(events, who, EventKind::TagRead);
    return static_cast<size_t>(std::count_if(reads.begin(), reads.end(), [&](const Event& read) {
        return read.quality == kGood && read.value.value.word == value;
    }));
}

TEST(PluginPairTest, TwoPluginsPollTwoPeersAtOnceWithTheirOwnState) {
    CEventLog& log = CEventLog::Instance();
    log.Clear();
    UserHandles users;
    CHostedPlugin slow(CaseNamed("serialframe"));
    CHostedPlugin fast(CaseNamed("netmbap"));
    slow.Peer().Set(Table::HoldingRegisters, 0, 111);
    fast.Peer().Set(Table::HoldingRegisters, 0, 222);
    slow.Tag(slow.Device(slow.Channel(), users[0]), 3, "1", kTypeWord, users[1]);
    fast.Tag(fast.Device(fast.Channel(), users[2]), 3, "1", kTypeWord, users[3]);

    // Each plug-in keeps its own interval; 5 ms is raised to the 20 ms floor.
    ASSERT_EQ(1, slow.Api().DOStart(10000));
    ASSERT_EQ(1, fast.Api().DOStart(5));
    ASSERT_TRUE(log.WaitUntil([&](const Events& events) {
        return GoodReads(events, users[1], 111) >= 1 && GoodReads(events, users[3], 222) >= 8;
    }));
    Events events = log.Snapshot();
    EXPECT_EQ(0u, GoodReads(events, users[1], 222));
    EXPECT_EQ(0u, GoodReads(events, users[3], 111));
    EXPECT_EQ(1u, Count(events, users[0], EventKind::Polled)) << "the slow plug-in polled once";
    // One request a poll: requests go out at least the floor apart.
    const Events requests = Of(events, users[2], EventKind::Sent);
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_GE(requests[i].at - requests[i - 1].at, 18ms) << "request " << i;
    }

    // Stopping one leaves the other polling.
    ASSERT_EQ(1, slow.Api().DOStop());
    const size_t fastPolls = Count(log.Snapshot(), users[2], EventKind::Polled);
    EXPECT_TRUE(log.WaitUntil([&](const Events& now) {
        return Count(now, users[2], EventKind::Polled) >= fastPolls + 3;
    }));
}

TEST(NetmbapTest, AReplyWithAnotherTransactionIdSendsTheSameRequestAgain) {
    CEventLog& log = CEventLog::Instance();
    log.Clear();
    UserHandles users;
    CHostedPlugin hosted(CaseNamed("netmbap"));
    auto& peer = static_cast<CLibmodbusPeer&>(hosted.Peer());
    peer.Set(Table::HoldingRegisters, 0, 7);
    hosted.Tag(hosted.Device(hosted.Channel(500), users[0]), 3, "1", kTypeWord, users[1]);

    // One mismatch: sent again with the same identifier, then decoded.
    peer.CorruptNextTransactionIds(1);
    ASSERT_EQ(1, hosted.Api().DOStart(20));
    ASSERT_TRUE(log.WaitUntil([&](const Events& events) {
        return GoodReads(events, users[1], 7) >= 1 && Count(events, users[0], EventKind::Polled) >= 1;
    }));
    std::vector<uint16_t> ids = peer.ReceivedTransactionIds();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
    Events events = log.Snapshot();
    EXPECT_EQ(2u, Of(events, users[0], EventKind::Received).size()) << "the mismatched reply is reported too";
    EXPECT_EQ(Of(events, users[0], EventKind::Sent)[0].frame, Of(events, users[0], EventKind::Sent)[1].frame);

    // Three mismatches: three sends in all, then the packet counts as failed,
    // which netmbap reports as bad only from the fourth failure on.
    ASSERT_EQ(1, hosted.Api().DOStop());
    log.Clear();
    void* device = hosted.Device(hosted.Channel(500), users[2]);
    hosted.Tag(device, 3, "1", kTypeWord, users[3]);
    const size_t before = peer.ReceivedTransactionIds().size();
    peer.CorruptNextTransactionIds(3);
    ASSERT_EQ(1, hosted.Api().DOStart(10000));
    ASSERT_TRUE(log.WaitUntil([&](const Events& now) { return Count(now, users[2], EventKind::Polled) >= 1; }));
    ids = peer.ReceivedTransactionIds();
    ASSERT_EQ(before + 3, ids.size());
    EXPECT_TRUE(ids[before] == ids[before + 1] && ids[before + 1] == ids[before + 2]);
    EXPECT_EQ(0u, Count(log.Snapshot(), users[3], EventKind::TagRead)) << "one failure is not yet reported";
}

}  // namespace
}  // namespace plugin_test
