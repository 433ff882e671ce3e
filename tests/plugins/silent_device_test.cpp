// What a device that never answers costs the others on its channel: it is
// asked once per poll, so a device beside it keeps its pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "plugin_host_fixture.h"

namespace plugin_test {
namespace {

using velmora::drivers::kTypeWord;
using std::chrono::milliseconds;

constexpr int kGood = 192;
constexpr int kBad = 0;
// Every wait ends on an event; this only bounds a run that goes wrong.
constexpr std::chrono::seconds kEventDeadline{90};

// The events between one poll of `device` and the next, from the second poll
// on (the first window may begin mid-poll).
std::vector<Events> PollWindows(const Events& events, const void* device) {
    std::vector<Events> windows;
    Events current;
    size_t polls = 0;
    for (const Event& event : events) {
        current.push_back(event);
        if (event.kind != EventKind::Polled || event.who != device) continue;
        if (++polls >= 2) windows.push_back(current);
        current.clear();
    }
    return windows;
}

class SilentDeviceTest : public HostedPluginTest {};

TEST_P(SilentDeviceTest, IsAskedOncePerPollAndTheOtherDeviceKeepsItsPace) {
    constexpr int kTimeoutMs = 300;
    constexpr int kPollingMs = 200;
    constexpr int kSilentUnit = 2;
    constexpr int kNeverMs = 600000;
    CPythonPeer& peer = hosted->ScriptedPeer();
    peer.Set(Table::HoldingRegisters, 0, 4321);
    peer.SetReplyDelay(kSilentUnit, kNeverMs);

    const void* inTime = users[0];
    const void* silent = users[1];
    const void* inTimeTag = users[2];
    const std::vector<const void*> silentTags{users[3], users[4], users[5]};
    void* channel = hosted->Channel(kTimeoutMs);
    void* inTimeDevice = Api().AddDevice(channel, "1", 0, 0, const_cast<void*>(inTime));
    void* silentDevice = Api().AddDevice(channel, "2", 0, 0, const_cast<void*>(silent));
    ASSERT_TRUE(inTimeDevice && silentDevice);
    hosted->Tag(inTimeDevice, 3, "1", kTypeWord, inTimeTag);
    // Three packets: the addresses lie too far apart to share one.
    hosted->Tag(silentDevice, 3, "1", kTypeWord, silentTags[0]);
    hosted->Tag(silentDevice, 3, "500", kTypeWord, silentTags[1]);
    hosted->Tag(silentDevice, 3, "1000", kTypeWord, silentTags[2]);
    ASSERT_EQ(1, Api().DOStart(kPollingMs));
    EXPECT_TRUE(Log().WaitUntil([&](const Events& events) { return PollWindows(events, silent).size() >= 4; },
                                kEventDeadline));
    const Events events = Log().Snapshot();
    ASSERT_EQ(1, Api().DOStop());

    for (const Events& window : PollWindows(events, silent)) {
        EXPECT_LE(Count(window, silent, EventKind::Sent), 1u) << "one request per poll";
        for (const void* tag : silentTags) {
            const Events reads = Of(window, tag, EventKind::TagRead);
            EXPECT_TRUE(!reads.empty() && reads.back().quality == kBad) << "every packet counts as failed";
        }
    }
    // Polling time, one time-out and the wait-out of one, with one more
    // time-out of room for a loaded machine.
    const milliseconds mostBetweenReads{kPollingMs + 3 * kTimeoutMs};
    const Events reads = Of(events, inTimeTag, EventKind::TagRead);
    ASSERT_GE(reads.size(), 4u);
    for (size_t i = 1; i < reads.size(); ++i) {
        EXPECT_EQ(kGood, reads[i].quality);
        EXPECT_LE(std::chrono::duration_cast<milliseconds>(reads[i].at - reads[i - 1].at).count(),
                  mostBetweenReads.count())
            << "read " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(RtuAndAsciiFramings, SilentDeviceTest,
                         ::testing::Values(PythonPeered(CaseNamed("netframe")), PythonPeered(CaseNamed("nettext")),
                                           PythonPeered(CaseNamed("dgramframe")), PythonPeered(CaseNamed("dgrammbap")),
                                           PythonPeered(CaseNamed("serialframe")), PythonPeered(CaseNamed("serialtext"))),
                         CaseName);

}  // namespace
}  // namespace plugin_test
