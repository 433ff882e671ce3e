// A device that answers every request after the reply time-out, on the
// framings without a transaction identifier, beside a device that answers in
// time on the same channel; every tag asks for one register, so a late reply
// would fit any other request. No value ever lands on another packet's tags:
// the late device goes bad, the in-time device keeps reading its own value.
// A reply seen while the line is waited out is logged once, with its delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin_host_fixture.h"

namespace plugin_test {
namespace {

using velmora::drivers::kTypeWord;

constexpr int kGood = 192;
constexpr int kBad = 0;
constexpr int kLateDeviceUnit = 1;
constexpr const char* kLateLine = "unit 1 answers after its time-out, about ";
// Every wait ends on an event; this only bounds a run that goes wrong.
constexpr std::chrono::seconds kEventDeadline{90};

struct Watched {
    const void* tag;
    uint16_t value;
};

// Unit 1 answers `lateMs` after each request; unit 2 at once. The late device
// has two packets of one register, the in-time device one.
class LateAndInTimeDevices {
public:
    LateAndInTimeDevices(CHostedPlugin& hosted, const UserHandles& users, int timeoutMs, int lateMs)
        : late(users[0]), inTime(users[1]), lateTags{{users[2], 1111}, {users[3], 2222}}, inTimeTag{users[4], 3333} {
        CPythonPeer& peer = hosted.ScriptedPeer();
        // The peer answers every unit from the same registers.
        peer.Set(Table::HoldingRegisters, 0, 1111);
        peer.Set(Table::HoldingRegisters, 199, 2222);
        peer.Set(Table::HoldingRegisters, 299, 3333);
        peer.SetReplyDelay(kLateDeviceUnit, lateMs);
        void* channel = hosted.Channel(timeoutMs);
        void* lateDevice = hosted.Api().AddDevice(channel, "1", 0, 0, const_cast<void*>(late));
        void* inTimeDevice = hosted.Api().AddDevice(channel, "2", 0, 0, const_cast<void*>(inTime));
        if (!lateDevice || !inTimeDevice) throw std::runtime_error("no device");
        hosted.Tag(lateDevice, 3, "1", kTypeWord, lateTags[0].tag);
        hosted.Tag(lateDevice, 3, "200", kTypeWord, lateTags[1].tag);
        hosted.Tag(inTimeDevice, 3, "300", kTypeWord, inTimeTag.tag);
    }

    // Every good value is the tag's own; every read of the late device is
    // bad; every read of the in-time device is good.
    void ExpectNothingSwapped(const Events& events) const {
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
        ASSERT_FALSE(inTimeReads.empty());
        EXPECT_TRUE(std::all_of(inTimeReads.begin(), inTimeReads.end(),
                                [](const Event& read) { return read.quality == kGood; }))
            << "the device that answers in time keeps working";
    }

    // The in-time device has been polled after the late device's n-th poll.
    bool InTimePolledAfterLatePolls(const Events& events, size_t n) const {
        size_t latePolls = 0;
        for (const Event& event : events) {
            if (event.kind != EventKind::Polled) continue;
            if (event.who == late) ++latePolls;
            if (event.who == inTime && latePolls >= n) return true;
        }
        return false;
    }

    const void* late;
    const void* inTime;
    std::vector<Watched> lateTags;
    Watched inTimeTag;
};

// The delay a late-reply line gives, or -1.
int LoggedDelayMs(const Event& line) {
    const size_t at = line.text.find(kLateLine);
    if (at == std::string::npos) return -1;
    return std::atoi(line.text.c_str() + at + std::string(kLateLine).size());
}

class LateReplyTest : public HostedPluginTest {};

// The reply comes after the time-out and well before a second one has passed,
// so the wait-out sees it, with room for a peer that the machine's load makes
// late.
TEST_P(LateReplyTest, IsNeverTakenAsTheAnswerToTheNextRequestAndIsLoggedOnce) {
    constexpr int kTimeoutMs = 1200;
    constexpr int kLateMs = 1600;
    LateAndInTimeDevices devices(*hosted, users, kTimeoutMs, kLateMs);
    ASSERT_EQ(1, Api().DOStart(20));
    // Two polls of the late device, each followed by the in-time device's.
    EXPECT_TRUE(Log().WaitUntil([&](const Events& events) {
        return devices.InTimePolledAfterLatePolls(events, 2);
    }, kEventDeadline));
    const Events events = Log().Snapshot();
    ASSERT_EQ(1, Api().DOStop());

    devices.ExpectNothingSwapped(events);
    const Events lines = Of(events, devices.late, EventKind::Log);
    ASSERT_EQ(1u, lines.size()) << "logged once per device";
    EXPECT_GE(LoggedDelayMs(lines.front()), kLateMs - 10) << lines.front().text;
    EXPECT_NE(std::string::npos, lines.front().text.find("raise the time-out")) << lines.front().text;
    EXPECT_EQ(0u, LogLinesWith(events, devices.inTime, "time-out"));
}

INSTANTIATE_TEST_SUITE_P(WithoutTransactionId, LateReplyTest,
                         ::testing::Values(PythonPeered(CaseNamed("netframe")), PythonPeered(CaseNamed("dgramtext")),
                                           PythonPeered(CaseNamed("serialframe"))),
                         CaseName);

class VeryLateReplyTest : public HostedPluginTest {};

// 2.5 time-outs late: past the wait-out, so only a new connection or socket
// keeps the reply from answering a later request.
TEST_P(VeryLateReplyTest, GoesWhereNobodyReadsIt) {
    constexpr int kTimeoutMs = 300;
    constexpr int kLateMs = kTimeoutMs * 5 / 2;
    LateAndInTimeDevices devices(*hosted, users, kTimeoutMs, kLateMs);
    ASSERT_EQ(1, Api().DOStart(20));
    EXPECT_TRUE(Log().WaitUntil([&](const Events& events) {
        return devices.InTimePolledAfterLatePolls(events, 4);
    }, kEventDeadline));
    const Events events = Log().Snapshot();
    ASSERT_EQ(1, Api().DOStop());

    devices.ExpectNothingSwapped(events);
}

INSTANTIATE_TEST_SUITE_P(NetworkWithoutTransactionId, VeryLateReplyTest,
                         ::testing::Values(PythonPeered(CaseNamed("netframe")), PythonPeered(CaseNamed("dgramframe"))),
                         CaseName);

}  // namespace
}  // namespace plugin_test
