// A device that answers every request after the reply time-out, on the
// framings without a transaction identifier: its reply would arrive during the
// next request, which asks for as many registers. The late reply is waited out
// and dropped, so no value ever lands on another packet's tags; the late
// device goes bad, and a device that answers in time on the same channel keeps
// reading its own value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin_host_fixture.h"

namespace plugin_test {
namespace {

using velmora::drivers::kTypeWord;

constexpr int kGood = 192;
constexpr int kBad = 0;
// The reply comes after the time-out and well before a second one has
// passed, with room for a peer that the machine's load makes late.
constexpr int kTimeoutMs = 1500;
constexpr int kLateMs = 2000;

struct Watched {
    const void* tag;
    uint16_t value;
};

class LateReplyTest : public HostedPluginTest {};

TEST_P(LateReplyTest, IsNeverTakenAsTheAnswerToTheNextRequest) {
    CPythonPeer& peer = hosted->ScriptedPeer();
    // The peer answers every unit from the same registers.
    peer.Set(Table::HoldingRegisters, 0, 1111);
    peer.Set(Table::HoldingRegisters, 199, 2222);
    peer.Set(Table::HoldingRegisters, 299, 3333);
    peer.SetReplyDelay(1, kLateMs);

    const void* late = users[0];
    const void* inTime = users[1];
    const std::vector<Watched> lateTags{{users[2], 1111}, {users[3], 2222}};
    const Watched inTimeTag{users[4], 3333};
    void* channel = hosted->Channel(kTimeoutMs);
    void* lateDevice = Api().AddDevice(channel, "1", 0, 0, const_cast<void*>(late));
    void* inTimeDevice = Api().AddDevice(channel, "2", 0, 0, const_cast<void*>(inTime));
    ASSERT_TRUE(lateDevice && inTimeDevice);
    // Two packets of one register each.
    hosted->Tag(lateDevice, 3, "1", kTypeWord, lateTags[0].tag);
    hosted->Tag(lateDevice, 3, "200", kTypeWord, lateTags[1].tag);
    hosted->Tag(inTimeDevice, 3, "300", kTypeWord, inTimeTag.tag);
    ASSERT_EQ(1, Api().DOStart(20));
    EXPECT_TRUE(Log().WaitUntil([&](const Events& events) {
        return Count(events, late, EventKind::Polled) >= 2 && Count(events, inTime, EventKind::Polled) >= 2;
    }, std::chrono::seconds(90)));
    const Events events = Log().Snapshot();
    ASSERT_EQ(1, Api().DOStop());

    std::vector<Watched> watched = lateTags;
    watched.push_back(inTimeTag);
    for (const Watched& tag : watched) {
        for (const Event& read : Of(events, tag.tag, EventKind::TagRead)) {
            if (read.quality == kGood) {
                EXPECT_EQ(tag.value, read.value.value.word) << "a value out of another reply";
            }
        }
    }
    for (const Watched& tag : lateTags) {
        const Events reads = Of(events, tag.tag, EventKind::TagRead);
        ASSERT_FALSE(reads.empty());
        EXPECT_TRUE(std::all_of(reads.begin(), reads.end(), [](const Event& read) { return read.quality == kBad; }))
            << "a device that always answers late fails every packet";
    }
    const Events inTimeReads = Of(events, inTimeTag.tag, EventKind::TagRead);
    EXPECT_TRUE(std::all_of(inTimeReads.begin(), inTimeReads.end(),
                            [](const Event& read) { return read.quality == kGood; }))
        << "the device that answers in time keeps working";
}

INSTANTIATE_TEST_SUITE_P(WithoutTransactionId, LateReplyTest,
                         ::testing::Values(PythonPeered(CaseNamed("netframe")), PythonPeered(CaseNamed("dgramtext")),
                                           PythonPeered(CaseNamed("serialframe"))),
                         CaseName);

}  // namespace
}  // namespace plugin_test
