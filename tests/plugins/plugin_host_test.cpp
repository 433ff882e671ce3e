// Each plug-in loaded with dlopen as the runtime loads it, polling and writing
// a real peer through its exports and reporting through its callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <thread>

#include "plugin_host_fixture.h"

namespace plugin_test {
namespace {

using namespace std::chrono_literals;
using velmora::drivers::kTypeBoolean;
using velmora::drivers::kTypeDWord;
using velmora::drivers::kTypeWord;

constexpr int kGood = 192;
constexpr int kBad = 0;

// Each test runs once for every entry of kPluginCases, so its expectations must hold for all of
// them or be taken from GetParam().
class PluginHostTest : public HostedPluginTest {
protected:
    // True once `who` has reported quality 192 with a value the check accepts.
    static bool ReadGood(const Events& events, const void* who, bool (*check)(const TagValue&)) {
        // Looks at the whole history and not at the last read, so earlier bad or outdated reads do
        // no harm. The check is a plain function pointer, so the lambdas passed in cannot capture
        // anything.
        const auto reads = Of(events, who, EventKind::TagRead);
        return std::any_of(reads.begin(), reads.end(),
                           [&](const Event& read) { return read.quality == kGood && check(read.value); });
    }
};

TEST_P(PluginHostTest, PollsValuesWithGoodQualityAndReportsEveryFrame) {
    Peer().Set(Table::HoldingRegisters, 10, 1234);
    // A double word takes two registers, low word first: 0x5678 at 20 and 0x1234 at 21 are read as
    // 0x12345678.
    Peer().Set(Table::HoldingRegisters, 20, 0x5678);
    Peer().Set(Table::HoldingRegisters, 21, 0x1234);
    Peer().Set(Table::InputRegisters, 5, 777);
    Peer().Set(Table::Coils, 3, 1);
    Peer().Set(Table::DiscreteInputs, 7, 1);
    void* device = hosted->Device(hosted->Channel(), users[0]);
    // Tag addresses count from 1 and the peer's tables from 0, so tag 11 reads index 10. Area 0 is
    // coils, 1 discrete inputs, 2 input registers and 3 holding registers.
    hosted->Tag(device, 3, "11", kTypeWord, users[1]);
    hosted->Tag(device, 3, "21", kTypeDWord, users[2]);
    hosted->Tag(device, 2, "6", kTypeWord, users[3]);
    hosted->Tag(device, 0, "4", kTypeBoolean, users[4]);
    hosted->Tag(device, 1, "8", kTypeBoolean, users[5]);
    ASSERT_EQ(1, Api().DOStart(20));

    ASSERT_TRUE(Log().WaitUntil([&](const Events& events) {
        return ReadGood(events, users[1], [](const TagValue& v) { return v.type == kTypeWord && v.value.word == 1234; }) &&
               ReadGood(events, users[2], [](const TagValue& v) { return v.type == kTypeDWord && v.value.dword == 0x12345678u; }) &&
               ReadGood(events, users[3], [](const TagValue& v) { return v.type == kTypeWord && v.value.word == 777; }) &&
               ReadGood(events, users[4], [](const TagValue& v) { return v.type == kTypeBoolean && v.value.boolean == 1; }) &&
               ReadGood(events, users[5], [](const TagValue& v) { return v.type == kTypeBoolean && v.value.boolean == 1; }) &&
               Count(events, users[0], EventKind::Polled) >= 2;
    }));
    // Stopped before the snapshot: while polling goes on, the log could hold a request whose
    // received event is still to come, and the two counts below would differ.
    ASSERT_EQ(1, Api().DOStop());

    const Events events = Log().Snapshot();
    const Events sent = Of(events, users[0], EventKind::Sent);
    const Events received = Of(events, users[0], EventKind::Received);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.size(), received.size());
    // Request counters run 1, 2, 3 without a gap. The received counter may repeat a number but
    // must not fall, and must have left zero by the end.
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(i + 1, sent[i].counter) << "request counter";
    for (size_t i = 1; i < received.size(); ++i) EXPECT_GE(received[i].counter, received[i - 1].counter);
    EXPECT_GT(received.back().counter, 0u);

    // The first request reads the coils (function code 1) of unit 1.
    const std::vector<uint8_t>& first = sent.front().frame;
    switch (GetParam().framer) {
        case PeerFramer::Rtu:
            // Unit, function, two bytes of address, two of count and two of checksum make 8.
            ASSERT_EQ(8u, first.size());
            EXPECT_EQ(1, first[0]);
            EXPECT_EQ(1, first[1]);
            break;
        case PeerFramer::Mbap:
            // A 7-byte header and a 5-byte request make 12; the unit is the header's last byte, at
            // index 6, and the function follows it.
            ASSERT_EQ(12u, first.size());
            EXPECT_EQ(1, first[6]);
            EXPECT_EQ(1, first[7]);
            break;
        case PeerFramer::Ascii:
            // The frame is text: a colon, then unit 01 and function 01 as two hex digits each.
            EXPECT_EQ(":0101", std::string(first.begin(), first.begin() + 5));
            EXPECT_EQ("\r\n", std::string(first.end() - 2, first.end()));
            break;
    }
    // A device-polled callback closes each device poll: it follows the poll's frames.
    EXPECT_EQ(EventKind::Polled, Of(events, users[0], EventKind::Polled).back().kind);
    // Both searches run from the end of the log, so the smaller distance is the later event. If
    // the log ends with a received frame and then a polled event, the distances are 1 and 0.
    const auto lastPolled = std::find_if(events.rbegin(), events.rend(), [&](const Event& e) {
        return e.who == users[0] && e.kind == EventKind::Polled;
    });
    const auto lastReceived = std::find_if(events.rbegin(), events.rend(), [&](const Event& e) {
        return e.who == users[0] && e.kind == EventKind::Received;
    });
    EXPECT_LT(lastPolled - events.rbegin(), lastReceived - events.rbegin());
}

TEST_P(PluginHostTest, WritesReachThePeerAndAreReadBack) {
    void* device = hosted->Device(hosted->Channel(), users[0]);
    void* word = hosted->Tag(device, 3, "11", kTypeWord, users[1]);
    void* dword = hosted->Tag(device, 3, "21", kTypeDWord, users[2]);
    void* coil = hosted->Tag(device, 0, "4", kTypeBoolean, users[3]);
    void* input = hosted->Tag(device, 1, "8", kTypeBoolean, users[4]);

    TagValue value{};
    value.type = kTypeBoolean;
    value.value.boolean = 1;
    // Tried before DOStart, while no polling can add events, so an empty log shows that the
    // refused write sent nothing.
    EXPECT_EQ(0, Api().SetTagValue(input, &value)) << "discrete inputs are not writable";
    EXPECT_EQ(0u, Log().Snapshot().size()) << "nothing is sent for a discrete input";
    // Filled with known bytes first: the call reports 1 and yet must leave the buffer as it was.
    TagValue unchanged = value;
    EXPECT_EQ(1, Api().GetTagValue(input, &unchanged));
    EXPECT_EQ(0, std::memcmp(&unchanged, &value, sizeof(value)));
    // The plug-ins differ here: netmbap returns 1 for a null tag as well, the others return 0.
    EXPECT_EQ(GetParam().name == std::string("netmbap") ? 1 : 0, Api().GetTagValue(nullptr, &unchanged));

    ASSERT_EQ(1, Api().DOStart(20));
    // Nothing below waits, so the checks hold only if SetTagValue returns after the write and its
    // read-back are done.
    EXPECT_EQ(1, Api().SetTagValue(coil, &value));
    // Starts from zero again so that nothing of the boolean stays behind in the value.
    value = TagValue{};
    value.type = kTypeWord;
    value.value.word = 4321;
    EXPECT_EQ(1, Api().SetTagValue(word, &value));
    value.type = kTypeDWord;
    value.value.dword = 0xCAFEBEEF;
    EXPECT_EQ(1, Api().SetTagValue(dword, &value));

    EXPECT_EQ(1, Peer().Get(Table::Coils, 3));
    EXPECT_EQ(4321, Peer().Get(Table::HoldingRegisters, 10));
    // 0xCAFEBEEF is split into 0xBEEF at index 20 and 0xCAFE at index 21.
    EXPECT_EQ(0xBEEF, Peer().Get(Table::HoldingRegisters, 20)) << "low word first";
    EXPECT_EQ(0xCAFE, Peer().Get(Table::HoldingRegisters, 21));
    // The read-back reports the written values.
    const Events events = Log().Snapshot();
    EXPECT_TRUE(ReadGood(events, users[1], [](const TagValue& v) { return v.value.word == 4321; }));
    EXPECT_TRUE(ReadGood(events, users[2], [](const TagValue& v) { return v.value.dword == 0xCAFEBEEFu; }));
}

TEST_P(PluginHostTest, FailedPacketsReportBadQualityAndRecover) {
    Peer().Set(Table::HoldingRegisters, 10, 42);
    // A short time-out, since netmbap has to lose four packets before it reports bad quality.
    void* device = hosted->Device(hosted->Channel(150), users[0]);
    hosted->Tag(device, 3, "11", kTypeWord, users[1]);
    ASSERT_EQ(1, Api().DOStart(20));
    ASSERT_TRUE(Log().WaitUntil([&](const Events& events) { return LastQualityIs(events, users[1], kGood); }));

    Peer().SetAnswering(false);
    // Marks where the silence begins. Waiting on the part of the log after this point keeps the
    // earlier good reads out of the decision.
    const size_t silentFrom = Log().Snapshot().size();
    ASSERT_TRUE(Log().WaitUntil([&](const Events& events) {
        return LastQualityIs(Events(events.begin() + silentFrom, events.end()), users[1], kBad);
    }));
    // The bad report comes with the Nth unanswered packet, before its
    // received-frame callback: N-1 unanswered packets were over by then.
    const Events events = Log().Snapshot();
    // Counts the device's empty received frames up to the tag's first bad read. For netmbap that
    // is 4 - 1 = 3, for the other plug-ins 1 - 1 = 0.
    int unanswered = 0;
    for (size_t i = silentFrom; i < events.size(); ++i) {
        const Event& event = events[i];
        if (event.who == users[1] && event.kind == EventKind::TagRead && event.quality == kBad) break;
        if (event.who == users[0] && event.kind == EventKind::Received && event.frame.empty()) ++unanswered;
    }
    EXPECT_EQ(GetParam().failedPacketsBeforeBad - 1, unanswered);
    const auto bad = Of(Events(events.begin() + silentFrom, events.end()), users[1], EventKind::TagRead);
    EXPECT_EQ(42, bad.back().value.value.word) << "a failed packet reports the last value read";

    Peer().SetAnswering(true);
    // A new mark, so that only a good read from after the peer came back can end the wait.
    const size_t backFrom = Log().Snapshot().size();
    EXPECT_TRUE(Log().WaitUntil([&](const Events& events) {
        return LastQualityIs(Events(events.begin() + backFrom, events.end()), users[1], kGood);
    }));
}

TEST_P(PluginHostTest, BooleanInARegisterIsOneWhenTheRegisterIsNotZero) {
    // The values tell a test for not zero from shortcuts: 0x80, 2 and 0x0100 have bit 0 clear, and
    // 0x0100 has an empty low byte too, yet all three must give 1.
    const std::pair<uint16_t, uint8_t> cases[] = {{0x80, 1}, {2, 1}, {0x0100, 1}, {0xFFFF, 1}, {0, 0}};
    void* device = hosted->Device(hosted->Channel(), users[0]);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Index, address and user handle move together: for i = 2, index 42 holds 0x0100, the tag
        // address is 43 and the handle is users[3].
        Peer().Set(Table::HoldingRegisters, static_cast<int>(40 + i), cases[i].first);
        hosted->Tag(device, 3, std::to_string(41 + i).c_str(), kTypeBoolean, users[static_cast<int>(1 + i)]);
    }
    ASSERT_EQ(1, Api().DOStart(20));
    ASSERT_TRUE(Log().WaitUntil([&](const Events& events) {
        for (size_t i = 0; i < std::size(cases); ++i)
            if (!LastQualityIs(events, users[static_cast<int>(1 + i)], kGood)) return false;
        return true;
    }));
    ASSERT_EQ(1, Api().DOStop());
    const Events events = Log().Snapshot();
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (const Event& read : Of(events, users[static_cast<int>(1 + i)], EventKind::TagRead)) {
            // A bad read says nothing about the conversion, so it is passed over; the wait above
            // made sure that each tag has a good one.
            if (read.quality != kGood) continue;
            EXPECT_EQ(kTypeBoolean, read.value.type) << "register " << cases[i].first;
            // Compares raw and not boolean, so a stray byte elsewhere in the value is caught as
            // well.
            EXPECT_EQ(uint64_t{cases[i].second}, read.value.value.raw) << "register " << cases[i].first;
        }
    }
}

TEST_P(PluginHostTest, StopReturnsPromptlyWhileThePeerIsSilentAndKillsEveryHandle) {
    // The time-out is far above the 1500 ms allowed for the stop, so a DOStop that sat out the
    // reply wait would fail the test.
    void* channel = hosted->Channel(5000);
    void* device = hosted->Device(channel, users[0]);
    void* tag = hosted->Tag(device, 3, "11", kTypeWord, users[1]);
    // Silenced before the start, so that the very first request already goes unanswered.
    Peer().SetAnswering(false);
    ASSERT_EQ(1, Api().DOStart(20));
    ASSERT_TRUE(Log().WaitUntil([&](const Events& events) { return Count(events, users[0], EventKind::Sent) > 0; }));
    // The sent event alone does not show that the plug-in is waiting for the reply yet; the pause
    // gives it time to get there.
    std::this_thread::sleep_for(50ms);

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(1, Api().DOStop());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms) << "the 5 s reply wait is cut short";

    const size_t afterStop = Log().Snapshot().size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(afterStop, Log().Snapshot().size()) << "no callback after DOStop";

    // After the stop the device and tag handles are refused, while the channel can still be
    // removed, once. The fixture removes the same channel again at the end and ignores the result.
    EXPECT_EQ(0, Api().RemoveTag(device, tag));
    EXPECT_EQ(0, Api().RemoveDevice(channel, device));
    EXPECT_EQ(1, Api().RemoveChannel(channel));
    EXPECT_EQ(0, Api().RemoveChannel(channel));
}

TEST_P(PluginHostTest, RefusesWhatItDoesNotKnow) {
    const PluginCase& pluginCase = GetParam();
    // A plug-in opens only the kind of channel its transport needs; the other call must give null.
    if (pluginCase.transport == PeerTransport::Serial)
        EXPECT_EQ(nullptr, Api().CreateNetWorkChannel("127.0.0.1", 502, 1000));
    else
        EXPECT_EQ(nullptr, Api().CreateSerialPortChannel("/dev/null", 9600, 8, 0, 0, 0, 1000));
    for (const char* optional : {"ClockSynchronization", "EnableMessageNotify", "StartSetTag", "AddTagValue", "EndSetTag"})
        EXPECT_FALSE(Api().Exports(optional)) << optional;

    // Its address is not null but was never handed out by the plug-in, so a mere null check would
    // not refuse it.
    int notAChannel = 0;
    void* channel = hosted->Channel();
    EXPECT_EQ(nullptr, Api().AddDevice(&notAChannel, kPeerUnit, 0, 0, nullptr));
    EXPECT_EQ(nullptr, Api().AddDevice(nullptr, kPeerUnit, 0, 0, nullptr));
    EXPECT_EQ(0, Api().RemoveChannel(&notAChannel));
    void* device = hosted->Device(channel, users[0]);
    // The device is real but the channel is not, and the refusal must leave the device usable for
    // the calls below.
    EXPECT_EQ(0, Api().RemoveDevice(&notAChannel, device));

    // Tries both edges of the area range: with 7 areas, 6 is accepted and 7 is refused.
    EXPECT_NE(nullptr, Api().AddTag(device, pluginCase.areaCount - 1, "1", kTypeWord, nullptr));
    EXPECT_EQ(nullptr, Api().AddTag(device, pluginCase.areaCount, "1", kTypeWord, nullptr));
    EXPECT_EQ(nullptr, Api().AddTag(device, -1, "1", kTypeWord, nullptr));
    // Addresses start at 1, so 0 is refused.
    EXPECT_EQ(nullptr, Api().AddTag(device, 3, "0", kTypeWord, nullptr));
    EXPECT_EQ(nullptr, Api().AddTag(nullptr, 3, "1", kTypeWord, nullptr));

    void* tag = hosted->Tag(device, 3, "5", kTypeWord, users[1]);
    EXPECT_EQ(0, Api().RemoveTag(device, &notAChannel));
    // A handle can be removed once; the second try gives 0.
    EXPECT_EQ(1, Api().RemoveTag(device, tag));
    EXPECT_EQ(0, Api().RemoveTag(device, tag));
    // Succeeds although the tag added in the last area is still on the device.
    EXPECT_EQ(1, Api().RemoveDevice(channel, device));
    EXPECT_EQ(0, Api().RemoveDevice(channel, device));

    // One frame callback and a null: refused, yet the one given is installed.
    EXPECT_EQ(0, Api().EnableDeviceStatusNotify(&CEventLog::OnSent, nullptr));
    device = hosted->Device(channel, users[2]);
    hosted->Tag(device, 3, "5", kTypeWord, users[3]);
    ASSERT_EQ(1, Api().DOStart(20));
    // One finished poll is enough: its frames are reported before its polled event, so a received
    // callback would be in the log by then.
    ASSERT_TRUE(Log().WaitUntil([&](const Events& events) { return Count(events, users[2], EventKind::Polled) >= 1; }));
    const Events events = Log().Snapshot();
    EXPECT_GT(Count(events, users[2], EventKind::Sent), 0u);
    EXPECT_EQ(0u, Count(events, users[2], EventKind::Received));
}

INSTANTIATE_TEST_SUITE_P(EveryPlugin, PluginHostTest, ::testing::ValuesIn(kPluginCases), CaseName);

}  // namespace
}  // namespace plugin_test
