// The monitor thread and the task queue against the real runtime: live values
// and qualities, frames into the event log, writes the device receives, and a
// stop that returns at once while the runtime is paused.
#include <signal.h>

#include <algorithm>

#include "client_runtime.h"
#include "monitor/monitor_thread.h"
#include "monitor/task_queue.h"
#include "support/event_capture.h"
#include "support/recording_source.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using client::testing::CRecordingSource;
using Clock = std::chrono::steady_clock;

// Puts a recording source in the place of the tool's view: it tells the monitor which tags to ask
// for and keeps the values that come back, so the tests can look at them from outside the
// monitor's thread.
class MonitorRunTimeTest : public ClientRunTimeTest {
protected:
    void SetUp() override {
        // The base must run first, as the target below needs the web port that it finds.
        ClientRunTimeTest::SetUp();
        m_source.target = {false, 0, "127.0.0.1", static_cast<uint16_t>(m_webPort)};
        m_source.shown = {kDeviceTag, "Mem"};
        m_source.statusAndVariables = {kStatusTag, "Mem", "Level"};
        m_source.known = {kDeviceTag, "Mem", "Level"};
    }

    // Unlike WaitForValue, this makes no call of its own. It looks at what the monitor has stored,
    // so it succeeds just when the monitor's own reading works.
    bool WaitForStored(const std::string& name, const std::string& value) {
        return WaitUntil(
            [&] {
                const client::testing::StoredValue stored = m_source.Value(name);
                return stored.value == value && stored.quality == client::kQualityGood;
            },
            15s);
    }

    CRecordingSource m_source;
};

// The text must be longer than the prefix, so a line that names the source but shows no frame does
// not count.
bool HasFrameLine(const std::vector<tool::EventLine>& lines, int level, const std::string& prefix) {
    for (const tool::EventLine& line : lines) {
        if (line.level == level && line.text.rfind(prefix, 0) == 0 && line.text.size() > prefix.size()) return true;
    }
    return false;
}

TEST_F(MonitorRunTimeTest, MonitoringShowsValuesAndFramesAndFollowsAMaster) {
    // The capture is set up before the monitor starts, so that the first event lines are not
    // missed.
    tool::testing::EventCapture capture;
    client::CMonitorThread monitor(m_source);
    ASSERT_TRUE(monitor.Start());
    EXPECT_TRUE(WaitForStored(kDeviceTag, "123")) << m_runtime.Output();
    EXPECT_TRUE(WaitForStored(kStatusTag, "1"));
    EXPECT_FALSE(m_source.Value(kDeviceTag).timestamp.empty());

    CModbusMaster master(m_serverPort);
    ASSERT_TRUE(master.Connect());
    ASSERT_TRUE(master.WriteRegister(kMemModbusAddr, 31));
    EXPECT_TRUE(WaitForStored("Mem", "31"));
    m_device->SetHolding(0, 124);
    EXPECT_TRUE(WaitForStored(kDeviceTag, "124"));

    std::vector<tool::EventLine> lines;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Lines are gathered over several polls, because the sent and the received frame need
            // not appear in the same one.
            for (tool::EventLine& line : capture.Lines()) lines.push_back(std::move(line));
            return HasFrameLine(lines, tool::kEventFrameSent, "P.C.D.(TX) ") &&
                   HasFrameLine(lines, tool::kEventFrameReceived, "P.C.D.(RX) ");
        },
        15s));
    // The monitor is stopped while the frame choice changes, and the same object is then started
    // again, so this covers a restart as well.
    monitor.Stop();

    // Server frames once the view's frame choice is clear.
    m_source.driverFrames = false;
    ASSERT_TRUE(monitor.Start());
    lines.clear();
    EXPECT_TRUE(WaitUntil(
        [&] {
            // A new read in each round makes fresh server frames, so the wait does not depend on
            // frames from before the restart. A driver line cannot satisfy it: "P.C.D.(RX) " does
            // not start with "(RX) ".
            master.ReadRegister(kMemModbusAddr);
            for (tool::EventLine& line : capture.Lines()) lines.push_back(std::move(line));
            return HasFrameLine(lines, tool::kEventFrameReceived, "(RX) ");
        },
        15s));
}

TEST_F(MonitorRunTimeTest, WritesThroughTheTaskQueueReachTheDeviceAndAreLoggedByTheReply) {
    ASSERT_TRUE(WaitForValue(kDeviceTag, "123")) << m_runtime.Output();
    tool::testing::EventCapture capture;
    client::CSourceValueWriter writer(m_source);
    client::CTaskQueue queue(writer);
    ASSERT_TRUE(queue.Start());
    queue.PostWriteValue(kDeviceTag, "4321");
    // The good write is seen at the device before the two bad ones are queued, so neither of them
    // can disturb this check.
    EXPECT_TRUE(WaitUntil([&] { return m_device->Holding(0) == 4321; }, 10s)) << "the device received the write";
    queue.PostWriteValue(kDeviceTag, "not a number");
    queue.PostWriteValue("Nowhere", "1");
    std::vector<std::string> texts;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Three writes give three lines, possibly spread over several polls, so they are
            // collected until all are there.
            for (std::string& text : capture.Texts()) texts.push_back(std::move(text));
            return texts.size() >= 3;
        },
        10s));
    queue.Stop();
    // Sorting makes the comparison independent of the order of arrival; the expected texts are in
    // sorted order, N, P, T. Success names the tag by its short name and failure by its full one.
    std::sort(texts.begin(), texts.end());
    const std::vector<std::string> expected = {"'Nowhere' failed to write value!", "'P.C.D.T' failed to write value!",
                                               "'T' succeed to write value!"};
    EXPECT_EQ(texts, expected);
}

TEST_F(MonitorRunTimeTest, StopReturnsAtOnceWhileTheRunTimeIsPausedMidCall) {
    ASSERT_TRUE(WaitForValue(kDeviceTag, "123")) << m_runtime.Output();
    client::CMonitorThread monitor(m_source);
    ASSERT_TRUE(monitor.Start());
    // The wait above used the test's own reads; this one shows that the monitor is at work before
    // the pause.
    ASSERT_TRUE(WaitForStored(kDeviceTag, "123"));
    // The system can still accept connections for a stopped process, but no reply comes, so a call
    // stays open instead of failing at once.
    ASSERT_EQ(kill(m_runtime.Pid(), SIGSTOP), 0);
    std::this_thread::sleep_for(1s);  // the monitor is inside a call by now
    const auto stop = Clock::now();
    monitor.Stop();
    // The limit can be met just if Stop breaks off the open call, since the paused runtime will
    // not answer it.
    EXPECT_LT(Clock::now() - stop, 500ms);
    EXPECT_FALSE(monitor.IsRunning());
    // The runtime is continued so that TearDown finds it able to exit normally.
    ASSERT_EQ(kill(m_runtime.Pid(), SIGCONT), 0);
}

}  // namespace
}  // namespace velmora::testing
