// A device that cannot be reached goes bad as a whole, and the log tells why:
// a peer that stops listening, a serial port that cannot be opened, and a
// device that refuses one packet's address with an exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "plugin_host_fixture.h"

namespace plugin_test {
namespace {

using velmora::drivers::kTypeWord;

constexpr int kGood = 192;
constexpr int kBad = 0;
constexpr int kTimeoutMs = 300;
// Every wait ends on an event; this only bounds a run that goes wrong.
constexpr std::chrono::seconds kEventDeadline{60};

// A tag without any read counts as a mismatch, so after the log is cleared a wait on this needs a
// new read of every tag. An empty list of tags gives true at once.
bool AllLastAre(const Events& events, const std::vector<const void*>& tags, int quality) {
    for (const void* tag : tags)
        if (!LastQualityIs(events, tag, quality)) return false;
    return true;
}

// The polls of the device that ended before every tag's last read was bad.
size_t PollsBeforeAllBad(const Events& events, const void* device, const std::vector<const void*>& tags) {
    // The -1 marks a tag not read yet, which keeps it from counting as bad.
    std::vector<int> last(tags.size(), -1);
    size_t polls = 0;
    for (const Event& event : events) {
        if (event.kind == EventKind::Polled && event.who == device) ++polls;
        if (event.kind != EventKind::TagRead) continue;
        for (size_t i = 0; i < tags.size(); ++i)
            if (event.who == tags[i]) last[i] = event.quality;
        // Only the latest quality of each tag counts, so a good read in between undoes an earlier
        // bad one. With two tags, the order bad A, polled, bad B returns 1. If the tags are never
        // all bad together, the result is the number of all the device's polls.
        if (std::all_of(last.begin(), last.end(), [](int quality) { return quality == kBad; })) return polls;
    }
    return polls;
}

// The cases that `keep` takes, each with a scripted Python peer.
std::vector<PluginCase> ScriptedCases(bool (*keep)(const PluginCase&)) {
    // The predicate is a plain function pointer, so the three functions below can be passed by
    // name when the suites are instantiated.
    std::vector<PluginCase> cases;
    for (const PluginCase& pluginCase : kPluginCases)
        if (keep(pluginCase)) cases.push_back(PythonPeered(pluginCase));
    return cases;
}

bool IsNetwork(const PluginCase& pluginCase) { return pluginCase.transport != PeerTransport::Serial; }
bool IsSerial(const PluginCase& pluginCase) { return pluginCase.transport == PeerTransport::Serial; }
bool Any(const PluginCase&) { return true; }

class UnreachableDeviceTest : public HostedPluginTest {};

// Tags in two lists and three packets; the peer stops listening and comes back.
TEST_P(UnreachableDeviceTest, GoesBadAsAWholeAndComesBack) {
    const PluginCase& pluginCase = GetParam();
    CPythonPeer& peer = hosted->ScriptedPeer();
    // Handles serve only as identities: the plug-in hands them back in its callbacks and the tests
    // compare them.
    const void* device = users[0];
    const std::vector<const void*> tags{users[1], users[2], users[3]};
    void* handle = hosted->Device(hosted->Channel(kTimeoutMs), device);
    hosted->Tag(handle, 2, "1", kTypeWord, tags[0]);
    hosted->Tag(handle, 3, "1", kTypeWord, tags[1]);
    // Registers 1 and 300 lie further apart than one Modbus read can span, which is 125 registers,
    // so this list needs two packets.
    hosted->Tag(handle, 3, "300", kTypeWord, tags[2]);
    ASSERT_EQ(1, Api().DOStart(20));
    // All tags must be good first, or the bad reads awaited below would not show a change.
    ASSERT_TRUE(Log().WaitUntil([&](const Events& events) { return AllLastAre(events, tags, kGood); }, kEventDeadline));

    peer.StopListening();
    // Cleared after the peer has stopped, so the good reads from before cannot satisfy or disturb
    // the waits that follow.
    Log().Clear();
    // One poll may have been under way when the peer went.
    const size_t failureTime = static_cast<size_t>(pluginCase.failedPacketsBeforeBad) + 1;
    ASSERT_TRUE(Log().WaitUntil([&](const Events& events) { return AllLastAre(events, tags, kBad); }, kEventDeadline))
        << "every tag of the device goes bad";
    // The log keeps growing after the wait, but the count stops at the first moment all tags are
    // bad, so later polls do not raise it. A case that allows 3 failed packets may take up to 4
    // polls.
    EXPECT_LE(PollsBeforeAllBad(Log().Snapshot(), device, tags), failureTime);
    // The expected reason, a refused connection, is an answer to a TCP connect, so other network
    // transports are left out.
    if (pluginCase.transport == PeerTransport::Tcp) {
        const size_t polled = Count(Log().Snapshot(), device, EventKind::Polled);
        // Three further polls give a repeated message the chance to appear before the lines are
        // counted.
        ASSERT_TRUE(Log().WaitUntil([&](const Events& events) {
            return Count(events, device, EventKind::Polled) >= polled + 3 &&
                   LogLinesWith(events, nullptr, "cannot be reached") >= 1;
        }, kEventDeadline));
        const Events events = Log().Snapshot();
        EXPECT_EQ(1u, LogLinesWith(events, nullptr, "127.0.0.1:" + std::to_string(peer.Port()) +
                                                         " cannot be reached: Connection refused"))
            << "logged once while the reason stays";
    }

    peer.Listen();
    // Drops the bad reads of the outage, so each tag has to report good anew.
    Log().Clear();
    EXPECT_TRUE(Log().WaitUntil([&](const Events& events) { return AllLastAre(events, tags, kGood); }, kEventDeadline))
        << "good again once the device answers";
}

INSTANTIATE_TEST_SUITE_P(NetworkPlugins, UnreachableDeviceTest, ::testing::ValuesIn(ScriptedCases(IsNetwork)), CaseName);

class SerialPortTest : public HostedPluginTest {};

TEST_P(SerialPortTest, ThatCannotBeOpenedTurnsEveryTagBadAndIsLoggedOnce) {
    const std::string path = ::testing::TempDir() + "velmora-no-such-port";
    // Creating the channel succeeds even though the port does not exist. The failure shows only
    // once polling starts, as bad tags and a log line.
    void* channel = Api().CreateSerialPortChannel(path.c_str(), 115200, 8, 0, 0, 0, kTimeoutMs);
    ASSERT_NE(nullptr, channel);
    const void* device = users[0];
    const std::vector<const void*> tags{users[1], users[2]};
    void* handle = Api().AddDevice(channel, kPeerUnit, 0, 0, const_cast<void*>(device));
    ASSERT_NE(nullptr, handle);
    hosted->Tag(handle, 1, "1", kTypeWord, tags[0]);
    hosted->Tag(handle, 3, "1", kTypeWord, tags[1]);
    ASSERT_EQ(1, Api().DOStart(20));
    // Both conditions are tested on the same events. Three polls mean several chances to log the
    // same failure again.
    EXPECT_TRUE(Log().WaitUntil([&](const Events& events) {
        return Count(events, device, EventKind::Polled) >= 3 && AllLastAre(events, tags, kBad);
    }, kEventDeadline));
    const Events events = Log().Snapshot();
    // The snapshot is taken before the stop, so nothing logged while stopping enters the counts.
    // Polling ends before the channel is removed.
    ASSERT_EQ(1, Api().DOStop());
    EXPECT_EQ(1, Api().RemoveChannel(channel));
    EXPECT_EQ(1u, LogLinesWith(events, nullptr, "Serial port " + path + " (" + path +
                                                     ") cannot be opened: No such file or directory"));
    // This counts every line logged without a device, so a second message with another text would
    // fail too.
    EXPECT_EQ(1u, Of(events, nullptr, EventKind::Log).size()) << "once until the reason changes";
}

INSTANTIATE_TEST_SUITE_P(SerialPlugins, SerialPortTest, ::testing::ValuesIn(ScriptedCases(IsSerial)), CaseName);

class RefusedAddressTest : public HostedPluginTest {};

// The peer holds 2000 registers: a packet at 3000 is refused with exception 2.
TEST_P(RefusedAddressTest, IsLoggedWithItsExceptionOnceAndOnlyItsTagsGoBad) {
    const PluginCase& pluginCase = GetParam();
    // Register 0 here is address "1" of the served tag below.
    Peer().Set(Table::HoldingRegisters, 0, 42);
    const void* device = users[0];
    const void* served = users[1];
    const void* refused = users[2];
    void* handle = hosted->Device(hosted->Channel(kTimeoutMs), device);
    hosted->Tag(handle, 3, "1", kTypeWord, served);
    // Both tags are in the same list but too far apart for one packet, so the refusal hits this
    // one's packet alone.
    hosted->Tag(handle, 3, "3000", kTypeWord, refused);
    ASSERT_EQ(1, Api().DOStart(20));
    // One poll more than in the unreachable case: with 3 failed packets allowed, the test waits
    // for 5 polls, which leaves room for a repeated log line.
    const size_t polls = static_cast<size_t>(pluginCase.failedPacketsBeforeBad) + 2;
    EXPECT_TRUE(Log().WaitUntil([&](const Events& events) {
        return Count(events, device, EventKind::Polled) >= polls && LastQualityIs(events, refused, kBad);
    }, kEventDeadline));
    const Events events = Log().Snapshot();
    ASSERT_EQ(1, Api().DOStop());

    // The device still answers, so one refused packet must not turn its other tags bad.
    EXPECT_TRUE(LastQualityIs(events, served, kGood));
    // A refusal is logged under the device's handle, whereas an unreachable peer or port is logged
    // without one.
    EXPECT_EQ(1u, Of(events, device, EventKind::Log).size()) << "logged once while the code stays";
    EXPECT_EQ(1u, LogLinesWith(events, device,
                               "unit 1 refuses reading holding registers from address 3000: "
                               "exception 2, illegal data address"));
}

INSTANTIATE_TEST_SUITE_P(EveryPlugin, RefusedAddressTest, ::testing::ValuesIn(ScriptedCases(Any)), CaseName);

}  // namespace
}  // namespace plugin_test
