/*
 * Runs a CFrameLogTask for each type text and checks the level and text of the one event line that
 * Execute leaves in the capture.
 */
#include <gtest/gtest.h>

#include "monitor/queued_task.h"
#include "support/event_capture.h"

namespace velmora::client {
namespace {

TEST(FrameLogTask, TheTypeTextDecidesLevelAndText) {
    struct Case {
        const char* type;
        int level;
        const char* text;
    };
    // In "TXRX" the TX at position 0 does not count but the RX at position 2 does, so it is a
    // received frame. The type text is put before the frame only for sent and received frames, and
    // "Information" must match in case.
    const Case cases[] = {
        {"(TX) ", tool::kEventFrameSent, "(TX) 01 03"},
        {"P.C.D.(RX) ", tool::kEventFrameReceived, "P.C.D.(RX) 01 03"},
        {"TX", tool::kEventError, "01 03"},  // "TX" at the first character only: no frame
        {"TXRX", tool::kEventFrameReceived, "TXRX01 03"},
        {"Information", tool::kEventInfo, "01 03"},
        {"information", tool::kEventError, "01 03"},
        {"", tool::kEventError, "01 03"},
    };
    tool::testing::EventCapture capture;
    for (const Case& c : cases) {
        CFrameLogTask task("2024-01-01 10:00:00", c.type, "01 03");
        EXPECT_EQ(task.Kind(), kTaskFrameLog);
        task.Execute();
        // The capture is shared by all cases, so expecting one line each time relies on Lines
        // handing out only what came since the last call.
        const std::vector<tool::EventLine> lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u) << c.type;
        EXPECT_EQ(lines[0].level, c.level) << c.type;
        EXPECT_EQ(lines[0].text, c.text) << c.type;
    }
}

}  // namespace
}  // namespace velmora::client
