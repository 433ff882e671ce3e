// The log page's staging: lines from many threads, the errors-only filter, the
// 1024-record cap and the drop once closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/run_log.h"
#include "log_staging.h"

namespace velmora {
namespace {

TEST(LogStaging, ThousandsOfLinesFromSeveralThreadsArriveInEachThreadsOrder) {
    CLogStaging staging(false);
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 5000;
    std::atomic<bool> writing{true};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kLinesEach; ++i) staging.AddEntry(kLogInfo, std::to_string(t) + " " + std::to_string(i));
        });
    }
    // The window's side drains meanwhile, as its timer does.
    std::vector<int> next(kThreads, 0);
    std::size_t seen = 0;
    bool inOrder = true;
    const auto drain = [&] {
        const std::size_t moved = staging.MoveStaged();
        const auto& shown = staging.Shown();
        for (std::size_t i = shown.size() - std::min(moved, shown.size()); i < shown.size(); ++i) {
            const std::string& text = shown[i].text;
            const int thread = std::stoi(text.substr(0, text.find(' ')));
            const int line = std::stoi(text.substr(text.find(' ') + 1));
            if (line < next[thread]) inOrder = false;
            next[thread] = line + 1;
        }
        seen += moved;
    };
    std::thread finisher([&] {
        for (auto& writer : writers) writer.join();
        writing = false;
    });
    while (writing) drain();
    finisher.join();
    drain();
    // Lines may be dropped while the drain lags, never more than it would push out.
    EXPECT_LE(seen, static_cast<std::size_t>(kThreads * kLinesEach));
    EXPECT_GE(seen, CLogStaging::kMaxShown);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(staging.Shown().size(), CLogStaging::kMaxShown);
}

TEST(LogStaging, ALargeBatchKeepsTheLast1024) {
    CLogStaging staging(false);
    for (int i = 0; i < 1500; ++i) staging.AddEntry(kLogInfo, std::to_string(i));
    EXPECT_TRUE(staging.Shown().empty());  // nothing shows before the tick
    EXPECT_EQ(staging.MoveStaged(), 1024u);  // the older ones were never kept
    ASSERT_EQ(staging.Shown().size(), 1024u);
    EXPECT_EQ(staging.Shown().front().text, "476");
    EXPECT_EQ(staging.Shown().back().text, "1499");
}

TEST(LogStaging, ErrorsOnlyDropsInformation) {
    CLogStaging staging(true);
    staging.AddEntry(kLogInfo, "info");
    staging.AddEntry(kLogError, "error");
    staging.MoveStaged();
    ASSERT_EQ(staging.Shown().size(), 1u);
    EXPECT_EQ(staging.Shown()[0].text, "error");
    EXPECT_EQ(staging.Shown()[0].level, kLogError);
}

TEST(LogStaging, LinesAfterCloseAreDropped) {
    CLogStaging staging(false);
    staging.AddEntry(kLogError, "before");
    staging.Close();
    staging.AddEntry(kLogError, "after");
    EXPECT_EQ(staging.MoveStaged(), 0u);
    EXPECT_TRUE(staging.Shown().empty());
}

}  // namespace
}  // namespace velmora
