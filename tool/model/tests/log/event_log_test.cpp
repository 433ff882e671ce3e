/*
 * Checks the path of a log line from the LogEvent functions through the installed sink to a
 * reader, and the filling of message patterns on the way. The sink is shared by all threads and
 * tests, so a test that installs one has to take it out again. CEventQueue is the sink that
 * buffers lines between threads: writers add, a reader takes everything at once, and when the
 * queue is full the oldest lines give way and are counted.
 */
#include "log/event_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "log/event_queue.h"
#include "support/event_capture.h"
#include "text/tool_strings.h"

namespace velmora::tool {
namespace {

TEST(EventLog, WithoutASinkLinesAreDropped) {
    SetEventSink(nullptr);
    LogEvent(kEventError, "nobody listens");
    LogEventId(kEventInfo, kStrLinkSucceeded);

    // The capture is installed after the two calls, so an empty list shows that lines without a
    // sink are not kept for a later one.
    testing::EventCapture capture;
    EXPECT_TRUE(capture.Texts().empty());
}

TEST(EventLog, LinesKeepLevelTextAndTime) {
    testing::EventCapture capture;
    LogEvent(kEventFrameSent, "01 03 00 00 00 01");
    LogEventId(kEventInfo, kStrLinkSucceeded);
    LogEventFormat(kEventError, kStrAddressDuplicate, {"D.T1", "D.T2", "40"});
    // Even an unknown number produces a line, which is why four lines are expected below.
    LogEventId(kEventError, 99999);
    const std::vector<EventLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, kEventFrameSent);
    EXPECT_EQ(lines[0].text, "01 03 00 00 00 01");
    EXPECT_EQ(lines[1].text, "Succeed to link Modbus Register!");
    EXPECT_EQ(lines[2].level, kEventError);
    EXPECT_EQ(lines[2].text, "Between D.T1 with D.T2 modbus register address 40 is duplicate!");
    EXPECT_EQ(lines[3].text, "") << "an unknown string number gives the empty text";
    // Only a lower bound, as the real time differs with each run.
    EXPECT_GE(lines[0].time.Fields().year, 2024);
}

// Fields are already text, so %s and %d are treated alike, and width and flags are dropped: "%05d"
// with "7" gives 7, not 00007. A field's own percent signs are copied and not scanned again.
TEST(EventLog, FieldsAreFilledAsTextWhateverThePattern) {
    EXPECT_EQ(FillFields("'%s' Scale Error!", {"T1"}), "'T1' Scale Error!");
    EXPECT_EQ(FillFields("%d%%", {"50"}), "50%");
    EXPECT_EQ(FillFields("%s %s", {"only"}), "only ") << "a missing field is empty";
    EXPECT_EQ(FillFields("%n%x%", {"x"}), "%n%x%") << "other conversions stay as they are";
    EXPECT_EQ(FillFields("%-10s|%05d", {"a", "7"}), "a|7");
    EXPECT_EQ(FillFields("%s", {"%s%d"}), "%s%d") << "a field is never read as a pattern";
}

TEST(EventLog, ManyThreadsLogWithoutLossOrReordering) {
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 1000;
    auto queue = std::make_shared<CEventQueue>();
    SetEventSink(queue);
    // Each writer counts down after its last line, so zero means that all lines have been handed
    // to the queue.
    std::atomic<int> running{kThreads};
    std::vector<EventLine> received;
    std::thread reader([&] {
        while (running.load() > 0) {
            for (EventLine& line : queue->TakeLines()) received.push_back(std::move(line));
            std::this_thread::yield();
        }
        // One more take after the loop: lines may have arrived between the last take and the
        // moment the counter reached zero.
        for (EventLine& line : queue->TakeLines()) received.push_back(std::move(line));
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, because the loop variable changes while the
        // thread runs.
        writers.emplace_back([t, &running] {
            for (int i = 0; i < kLinesEach; ++i) LogEvent(t % 4, std::to_string(t) + ":" + std::to_string(i));
            running.fetch_sub(1);
        });
    }
    for (std::thread& writer : writers) writer.join();
    // The received lines belong to the reader thread until this join; after it they can be read
    // without a lock.
    reader.join();
    SetEventSink(nullptr);

    // The reader may fall behind the 8000 lines, so lines may be dropped, but every one has to be
    // either received or counted.
    EXPECT_EQ(received.size() + queue->DroppedCount(), static_cast<size_t>(kThreads * kLinesEach));
    std::map<int, int> lastOfThread;
    for (const EventLine& line : received) {
        // The conversion stops at the colon: "3:17" gives thread 3 here and index 17 below.
        const int thread = std::stoi(line.text);
        const int index = std::stoi(line.text.substr(line.text.find(':') + 1));
        EXPECT_EQ(line.level, thread % 4);
        const auto last = lastOfThread.find(thread);
        if (last != lastOfThread.end()) {
            // Greater, not exactly one more, since dropped lines leave gaps. Lines of different
            // threads may mix freely.
            EXPECT_GT(index, last->second) << line.text;
        }
        lastOfThread[thread] = index;
    }
}

TEST(EventLog, AFullQueueDropsItsOldestLines) {
    CEventQueue queue;
    for (int i = 0; i < 1030; ++i) queue.AddEvent(kEventInfo, std::to_string(i));
    const std::vector<EventLine> lines = queue.TakeLines();
    ASSERT_EQ(lines.size(), CEventQueue::kCapacity);
    EXPECT_EQ(lines.front().text, "6");
    EXPECT_EQ(lines.back().text, "1029");
    // Taking the lines empties the queue but leaves the count of dropped ones as it was.
    EXPECT_EQ(queue.DroppedCount(), 6u);
    EXPECT_TRUE(queue.TakeLines().empty());
}

}  // namespace
}  // namespace velmora::tool
