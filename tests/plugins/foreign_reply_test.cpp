// Replies that do not answer the request they arrive with, from a scripted
// pymodbus device behind each plug-in: late ones (each reply comes with the
// next request), another unit's (255 or 0), another function's, and ones with
// a register (or a byte of bits) less or more than asked. None is decoded: the
// tags go bad as they do when the device is silent. The same device answering
// properly reads good values. On MBAP the transaction identifier pairs a reply
// with its request, so a reply carrying unit 255 or 0 answers it, as TCP-native
// devices answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "plugin_host_fixture.h"

namespace plugin_test {
namespace {

using velmora::drivers::kTypeDWord;
using velmora::drivers::kTypeWord;

constexpr int kGood = 192;
constexpr int kBad = 0;
constexpr int kTimeoutMs = 1000;

// An input DWord and a holding Word: two requests that differ in function
// code and length, so a reply that lands on the other one is a foreign one.
constexpr uint16_t kInputLow = 0x4865;   // "He"
constexpr uint16_t kInputHigh = 0x6C6C;  // "ll"
constexpr uint32_t kInputValue = 0x6C6C4865u;
constexpr uint16_t kHoldingValue = 1234;

const char* const kFaults[] = {"none", "late", "unit", "unit0", "function", "short", "long"};

using FaultCase = std::tuple<PluginCase, const char*>;

class ForeignReplyTest : public ::testing::TestWithParam<FaultCase> {};

// The polls of the device that ended before the tag first reported.
size_t PollsBeforeFirstRead(const Events& events, const void* device, const void* tag) {
    const auto first = std::find_if(events.begin(), events.end(), [&](const Event& event) {
        return event.who == tag && event.kind == EventKind::TagRead;
    });
    return Count(Events(events.begin(), first), device, EventKind::Polled);
}

TEST_P(ForeignReplyTest, IsAFailedTransactionNeverAValue) {
    const PluginCase& pluginCase = std::get<0>(GetParam());
    const std::string fault = std::get<1>(GetParam());
    CEventLog& log = CEventLog::Instance();
    log.Clear();
    CHostedPlugin hosted(PythonPeered(pluginCase));
    CPythonPeer& peer = hosted.ScriptedPeer();
    peer.Set(Table::InputRegisters, 0, kInputLow);
    peer.Set(Table::InputRegisters, 1, kInputHigh);
    peer.Set(Table::HoldingRegisters, 0, kHoldingValue);
    peer.SetFault(fault);

    UserHandles users;
    const void* device = users[0];
    const void* input = users[1];
    const void* holding = users[2];
    void* handle = hosted.Device(hosted.Channel(kTimeoutMs), device);
    hosted.Tag(handle, 2, "1", kTypeDWord, input);
    hosted.Tag(handle, 3, "1", kTypeWord, holding);
    const size_t polls = static_cast<size_t>(pluginCase.failedPacketsBeforeBad) + 1;
    ASSERT_EQ(1, hosted.Api().DOStart(20));
    ASSERT_TRUE(log.WaitUntil([&](const Events& events) { return Count(events, device, EventKind::Polled) >= polls; }));
    // Taken before the stop, which cuts the poll under way short.
    const Events events = log.Snapshot();
    ASSERT_EQ(1, hosted.Api().DOStop());

    // MBAP transaction identifiers tell a late reply: the request goes out
    // again with the same identifier, and its own reply is taken.
    const bool mbap = pluginCase.framer == PeerFramer::Mbap;
    const bool answered = fault == "none" || (mbap && (fault == "late" || fault == "unit" || fault == "unit0"));
    for (const auto& [tag, value] : {std::pair{input, kInputValue}, std::pair{holding, uint32_t{kHoldingValue}}}) {
        const Events reads = Of(events, tag, EventKind::TagRead);
        ASSERT_FALSE(reads.empty());
        for (const Event& read : reads) {
            if (read.quality == kGood) {
                EXPECT_EQ(value, read.value.value.dword) << "a value out of another reply";
            }
        }
        if (answered) {
            EXPECT_EQ(kGood, reads.back().quality);
            continue;
        }
        EXPECT_TRUE(std::all_of(reads.begin(), reads.end(), [](const Event& read) { return read.quality == kBad; }));
        EXPECT_EQ(static_cast<size_t>(pluginCase.failedPacketsBeforeBad - 1), PollsBeforeFirstRead(events, device, tag))
            << "bad on the same failed packet as after a time-out";
    }
    if (answered) return;
    const Events received = Of(events, device, EventKind::Received);
    EXPECT_TRUE(std::all_of(received.begin(), received.end(), [](const Event& reply) { return reply.counter == 0; }))
        << "no reply counted as good";
    EXPECT_TRUE(std::any_of(received.begin(), received.end(), [](const Event& reply) { return !reply.frame.empty(); }))
        << "the device's replies arrived";
}

INSTANTIATE_TEST_SUITE_P(EveryPlugin, ForeignReplyTest,
                         ::testing::Combine(::testing::ValuesIn(kPluginCases), ::testing::ValuesIn(kFaults)),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

}  // namespace
}  // namespace plugin_test
