// Two plug-ins in one process; the rules of netmbap and serialframe that the
// other plug-ins lack; unloading.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "libmodbus_peer.h"
#include "plugin_host_fixture.h"

namespace plugin_test {
namespace {

using namespace std::chrono_literals;
using velmora::drivers::kTypeWord;

constexpr int kGood = 192;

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
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(1, slow.Api().DOStart(10000));
    ASSERT_EQ(1, fast.Api().DOStart(5));
    ASSERT_TRUE(log.WaitUntil([&](const Events& events) {
        return GoodReads(events, users[1], 111) >= 1 && GoodReads(events, users[3], 222) >= 8;
    }));
    Events events = log.Snapshot();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(0u, GoodReads(events, users[1], 222));
    EXPECT_EQ(0u, GoodReads(events, users[3], 111));
    EXPECT_EQ(1u, Count(events, users[0], EventKind::Polled)) << "the slow plug-in polled once";
    // One request a poll, polls at least the floor apart: the count is bounded by
    // the time taken. (The time of each request's callback says nothing about
    // when its poll started: a busy machine delays callbacks, not poll starts.)
    const size_t requests = Of(events, users[2], EventKind::Sent).size();
    EXPECT_LE(requests, static_cast<size_t>(elapsed / 20ms) + 1) << "in " << (elapsed / 1ms) << " ms";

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

    // One mismatch: sent again with the same identifier, then decoded. The long
    // interval keeps the check to the first poll.
    peer.CorruptNextTransactionIds(1);
    ASSERT_EQ(1, hosted.Api().DOStart(10000));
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

TEST(SerialframeTest, AWriteDelayOfZeroWritesWithoutReadingBack) {
    CEventLog& log = CEventLog::Instance();
    log.Clear();
    UserHandles users;
    CHostedPlugin hosted(CaseNamed("serialframe"));
    void* channel = hosted.Channel();
    void* tag = hosted.Tag(hosted.Device(channel, users[0], 0, 0), 3, "3", kTypeWord, users[1]);
    TagValue value{};
    value.type = kTypeWord;
    value.value.word = 99;
    EXPECT_EQ(0, hosted.Api().SetTagValue(tag, &value));
    EXPECT_EQ(99, hosted.Peer().Get(Table::HoldingRegisters, 2));
    EXPECT_EQ(1u, Count(log.Snapshot(), users[0], EventKind::Sent)) << "no read-back request";

    // With a write delay the write is read back.
    void* delayed = hosted.Tag(hosted.Device(channel, users[2], 0, 5), 3, "4", kTypeWord, users[3]);
    EXPECT_EQ(1, hosted.Api().SetTagValue(delayed, &value));
    EXPECT_EQ(2u, Count(log.Snapshot(), users[2], EventKind::Sent));
}

TEST(PluginLifetimeTest, UnloadingStopsWhatTheHostLeftRunning) {
    CEventLog& log = CEventLog::Instance();
    log.Clear();
    UserHandles users;
    const PluginCase& pluginCase = CaseNamed("dgramframe");
    auto peer = StartPeer(pluginCase);
    {
        CPluginLibrary plugin(pluginCase.name);
        plugin.EnableCommStatusNotify(&CEventLog::OnPolled);
        void* device = plugin.AddDevice(OpenChannel(plugin, pluginCase, *peer, 1000), kPeerUnit, 0, 0,
                                        const_cast<void*>(users[0]));
        ASSERT_NE(nullptr, plugin.AddTag(device, 3, "1", kTypeWord, nullptr));
        ASSERT_EQ(1, plugin.DOStart(20));
        ASSERT_TRUE(log.WaitUntil([&](const Events& events) { return Count(events, users[0], EventKind::Polled) >= 2; }));
    }
    // The library is gone: its poll thread ended before its code was unmapped.
    const size_t afterUnload = log.Snapshot().size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(afterUnload, log.Snapshot().size());
}

// A loopback listener whose accept queue is full: a connect to it waits.
class CFullListener {
public:
    CFullListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
        listen(m_listener, 0);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        for (int& filler : m_fillers) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), length);
        }
    }
    ~CFullListener() {
        for (int fd : m_fillers) close(fd);
        close(m_listener);
    }
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[2] = {-1, -1};
    int m_port = 0;
};

TEST(NetmbapTest, StopCutsAConnectInProgressShort) {
    CEventLog& log = CEventLog::Instance();
    log.Clear();
    UserHandles users;
    CFullListener listener;
    CHostedPlugin hosted(CaseNamed("netmbap"));
    void* channel = hosted.Api().CreateNetWorkChannel("127.0.0.1", listener.Port(), 5000);
    ASSERT_NE(nullptr, channel);
    hosted.Tag(hosted.Device(channel, users[0]), 3, "1", kTypeWord, users[1]);
    ASSERT_EQ(1, hosted.Api().DOStart(20));
    // netmbap announces a request before it connects.
    ASSERT_TRUE(log.WaitUntil([&](const Events& events) { return Count(events, users[0], EventKind::Sent) > 0; }));
    std::this_thread::sleep_for(50ms);

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(1, hosted.Api().DOStop());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms) << "the 5 s connect wait is cut short";
    EXPECT_EQ(0u, Count(log.Snapshot(), users[1], EventKind::TagRead));
    EXPECT_EQ(1, hosted.Api().RemoveChannel(channel));
}

}  // namespace
}  // namespace plugin_test
