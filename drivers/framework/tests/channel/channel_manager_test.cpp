// The channel manager and the poll thread over a transport without a peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "channel/fake_transport.h"
#include "framework/channel/channel_manager.h"

namespace velmora::drivers::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Device polls and tag reads as the plug-in-wide callbacks report them.
class CPollRecord {
public:
    // The callbacks are static functions that get no pointer to a record, so they share this one.
    // It outlives each test, which is why SetUp clears it.
    static CPollRecord& Instance() {
        static CPollRecord record;
        return record;
    }
    // `device` is the user pointer given to AddDevice, not the CPollDevice, so tests compare it
    // with the addresses in `users`. The lock is released before the notification so that a woken
    // waiter can take it at once.
    static void OnPolled(void* device) {
        {
            std::lock_guard lock(Instance().m_mutex);
            Instance().m_polls.push_back(device);
        }
        Instance().m_changed.notify_all();
    }
    // The hook is called without m_mutex, so it may use the record itself. It is also read without
    // the mutex, so a test sets it before StartAll.
    static void OnTagRead(void* context, const TagValue*, int) {
        if (Instance().m_onTagRead) Instance().m_onTagRead(context);
    }

    void Clear() {
        std::lock_guard lock(m_mutex);
        m_polls.clear();
        m_onTagRead = nullptr;
    }
    std::vector<void*> Polls() {
        std::lock_guard lock(m_mutex);
        return m_polls;
    }
    // Polls already on record count, so this may return at once; false means the time ran out
    // first.
    bool WaitForPolls(size_t count, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_polls.size() >= count; });
    }
    // Runs on the poll thread, under the channel's list lock.
    std::function<void(void*)> m_onTagRead;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<void*> m_polls;
};

class ChannelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPollRecord::Instance().Clear();
        manager.Sinks().SetDevicePolled(&CPollRecord::OnPolled);
        manager.Sinks().SetTagRead(&CPollRecord::OnTagRead);
    }

    CChannel* AddChannel(bool held = false) {
        auto transport = std::make_unique<CFakeTransport>(counters);
        if (held) transport->Hold();
        return manager.AddChannel(std::move(transport));
    }
    // Device and tag share one user pointer. The tag is added under the list lock because the poll
    // thread may already be running. A tag-read callback calls this while its thread holds that
    // lock, so the lock must let its owner in again.
    CPollDevice* AddDevice(CChannel* channel, void* user) {
        CPollDevice* device = channel->AddDevice(1, 0, 0, user);
        std::lock_guard lock(channel->ListLock());
        device->AddTag(kAreaHoldingRegister, "1", kTypeWord, user);
        return device;
    }

    // Declared before the manager and so destroyed after it: the transports the manager owns keep
    // counting here until they are gone.
    CFakeTransport::Counters counters;
    CChannelManager manager{GetPluginProfile(PluginId::kNetFrame)};
    int users[3] = {};
};

TEST_F(ChannelManagerTest, PollsTheDevicesInTurnWithPollStartsAnIntervalApart) {
    CChannel* channel = AddChannel();
    for (int& user : users) AddDevice(channel, &user);
    EXPECT_EQ(CChannelManager::kDefaultIntervalMs, manager.IntervalMs());
    // Five milliseconds is below the minimum, so the manager has to raise it.
    manager.StartAll(5);
    EXPECT_EQ(CChannelManager::kMinimumIntervalMs, manager.IntervalMs()) << "raised to the floor";
    // Seven polls are two full rounds of three devices and the start of a third, enough to show
    // that the order wraps around.
    ASSERT_TRUE(CPollRecord::Instance().WaitForPolls(7));
    manager.StopAll();

    const auto polls = CPollRecord::Instance().Polls();
    for (size_t i = 0; i < polls.size(); ++i) EXPECT_EQ(&users[i % 3], polls[i]) << "poll " << i;
    // One transaction a poll, a moment after its start: a transaction that
    // starts late on a loaded machine shortens the gap after it by as much, so
    // the gaps and the span over all polls have room for such a delay.
    const auto starts = counters.Starts();
    ASSERT_GE(starts.size(), 2u);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 10ms) << "poll " << i;
    // With seven starts there are six gaps, so the span must reach 6 * 20 - 10 = 110 ms. Single
    // gaps need only 10 ms, but the total shows that the interval holds on average.
    EXPECT_GE(starts.back() - starts.front(), (starts.size() - 1) * 20ms - 10ms);
    manager.StartAll(1000);
    EXPECT_EQ(1000u, manager.IntervalMs());
}

// The held transport keeps the first transaction open, so StopAll meets a poll thread that is
// waiting for a reply.
TEST_F(ChannelManagerTest, StopWakesATransactionUnderWayAndDeletesTheDevices) {
    CChannel* channel = AddChannel(true);
    CPollDevice* device = AddDevice(channel, &users[0]);
    // Kept as a bare address: after StopAll the tag no longer exists, and the pointer serves only
    // as a key to look up.
    const void* tag = device->Tags(TagList::kHoldingRegisters).front().get();
    manager.StartAll(20);
    const auto deadline = Clock::now() + 10s;
    while (counters.transactions == 0 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
    // Exactly one, because the thread cannot go on to another transaction while this one is held.
    ASSERT_EQ(1, counters.transactions.load());

    const auto started = Clock::now();
    manager.StopAll();
    EXPECT_LT(Clock::now() - started, 2s);
    EXPECT_GE(counters.interrupts.load(), 1);
    EXPECT_EQ(1, counters.closes.load());
    EXPECT_EQ(1, counters.resumes.load()) << "a later start may connect again";
    // Both pointers are stale now, so the manager and the channel must compare them with what they
    // own and not follow them.
    EXPECT_FALSE(manager.RemoveTag(device, tag)) << "the device is gone";
    EXPECT_FALSE(channel->RemoveDevice(device));

    // A new start polls nothing until devices are added again.
    static_cast<CFakeTransport&>(channel->Transport()).Release();
    // The channel and its transport outlive StopAll, and only the devices are deleted. The thread
    // therefore starts with an empty list and has to pick up a device added while it runs.
    manager.StartAll(20);
    AddDevice(channel, &users[1]);
    // One transaction ran before the stop, so the record holds at most one poll of the old device,
    // and the second poll must belong to the new one.
    ASSERT_TRUE(CPollRecord::Instance().WaitForPolls(2));
    EXPECT_EQ(&users[1], CPollRecord::Instance().Polls().back());
    EXPECT_TRUE(manager.RemoveChannel(channel));
    EXPECT_FALSE(manager.RemoveChannel(channel));
}

// One channel is removed while its transport is held, and the other has to keep its place in the
// manager and its polling.
TEST_F(ChannelManagerTest, RemovingAPollingChannelStopsItsThreadFirst) {
    CChannel* kept = AddChannel();
    CChannel* removed = AddChannel(true);
    AddDevice(kept, &users[0]);
    AddDevice(removed, &users[1]);
    manager.StartAll(20);
    const auto deadline = Clock::now() + 10s;
    while (counters.transactions < 2 && Clock::now() < deadline) std::this_thread::sleep_for(1ms);

    EXPECT_TRUE(manager.RemoveChannel(removed));
    EXPECT_EQ(nullptr, manager.FindChannel(removed));
    EXPECT_EQ(kept, manager.FindChannel(kept).get());
    // The address of a plain int stands for a pointer the manager never gave out; it must be
    // refused without being read as a channel.
    int notAChannel = 0;
    EXPECT_FALSE(manager.RemoveChannel(&notAChannel));
    EXPECT_FALSE(manager.RemoveChannel(nullptr));

    // The other channel polls on.
    const size_t polls = CPollRecord::Instance().Polls().size();
    // The count is taken after the removal, so further polls can only come from the channel that
    // was kept.
    EXPECT_TRUE(CPollRecord::Instance().WaitForPolls(polls + 2));
}

TEST_F(ChannelManagerTest, ACallbackOnThePollThreadMayAddDevicesAndTags) {
    CChannel* channel = AddChannel();
    AddDevice(channel, &users[0]);
    bool added = false;
    CPollRecord::Instance().m_onTagRead = [&](void*) {
        // Without this guard each tag read would add another device. Once polling starts only the
        // poll thread touches `added`, so it needs no lock.
        if (added) return;
        added = true;
        AddDevice(manager.FindChannel(channel).get(), &users[1]);
    };
    manager.StartAll(20);
    ASSERT_TRUE(CPollRecord::Instance().WaitForPolls(3));
    // Ends the poll thread before the test returns, since the hook refers to local variables of
    // this test.
    manager.StopAll();
    const auto polls = CPollRecord::Instance().Polls();
    EXPECT_TRUE(std::any_of(polls.begin(), polls.end(), [&](void* device) { return device == &users[1]; }));
}

// A wrong pointer is tried in each position beside a right one, so a lookup that checks just one
// of the two fails here. The last call repeats a removal that succeeded and must find nothing.
TEST_F(ChannelManagerTest, RemoveTagLooksBothPointersUpBeforeUsingThem) {
    CChannel* channel = AddChannel();
    CPollDevice* device = AddDevice(channel, &users[0]);
    const void* tag = device->Tags(TagList::kHoldingRegisters).front().get();
    int notATag = 0;
    EXPECT_FALSE(manager.RemoveTag(device, &notATag));
    EXPECT_FALSE(manager.RemoveTag(&notATag, tag));
    EXPECT_TRUE(manager.RemoveTag(device, tag));
    EXPECT_FALSE(manager.RemoveTag(device, tag));
}

}  // namespace
}  // namespace velmora::drivers::test
