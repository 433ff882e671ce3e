#include "command/master_writes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A master writes the halves of a two-register tag in turn, thousands of
// times, while the device's reads lag behind the writes by a fixed number of
// them (or never show one): each half completes the value sent last.
TEST(MasterWrites, ThousandsOfHalvesEachCompleteTheValueSentLastWhileTheDeviceLags) {
    constexpr size_t kNever = SIZE_MAX;
    const struct {
        const char* device;
        size_t lag;  // writes the device's reads are behind
    } cases[] = {{"shows each write at once", 0}, {"shows a write three later", 3},
                 {"still shows its value from before", kNever}};
    constexpr int kWrites = 5000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        CMasterWrites writes;
        std::vector<std::vector<uint16_t>> sent{{0x0008, 0x0009}};  // the device's value first
        for (int i = 0; i < kWrites; ++i) {
            const size_t shown = c.lag == kNever ? 0 : (sent.size() - 1 > c.lag ? sent.size() - 1 - c.lag : 0);
            const std::vector<uint16_t> device = sent[shown];
            const size_t half = static_cast<size_t>(i) % 2;
            WrittenWords written(2);
            written[half] = static_cast<uint16_t>(i);
            std::vector<uint16_t> expected = sent.back();
            expected[half] = static_cast<uint16_t>(i);
            const std::vector<uint16_t> words = writes.Complete(written, &device);
            ASSERT_EQ(words, expected) << "write " << i;
            writes.Sent(words, &device);
            sent.push_back(words);
        }
    }
}

// After X was sent while the device showed W, reads decide what the next write
// of the low half is completed with: the value sent last while the device still
// shows W or an earlier value sent, else what the device shows.
TEST(MasterWrites, ReadsEndTheRecordOnceTheDeviceTookTheValueOrChangedByItself) {
    using Words = std::vector<uint16_t>;
    const Words w{0x0000, 0x0001};
    const Words x1{0x0007, 0x0001};
    const Words x{0x0007, 0x0009};
    const Words other{0x0004, 0x0004};
    const std::optional<Words> bad;  // a read with no good value
    const struct {
        const char* reads;
        std::vector<std::optional<Words>> shown;
        Words device;  // what the device shows at the next write
        Words sent;    // what that write of the low half 5 sends
    } cases[] = {
        {"none yet", {}, w, {0x0005, 0x0009}},
        {"still the old value", {w, w}, w, {0x0005, 0x0009}},
        {"an earlier value sent", {x1}, x1, {0x0005, 0x0009}},
        {"the value sent last, then the old value again", {x, w}, w, {0x0005, 0x0001}},
        {"the value sent last, then an earlier value sent", {x, x1}, x1, {0x0005, 0x0001}},
        {"a value never sent, then the old value", {other, w}, w, {0x0005, 0x0001}},
        {"a bad read, then the old value", {bad, w}, w, {0x0005, 0x0001}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reads);
        CMasterWrites writes;
        writes.Sent(x1, &w);
        writes.Sent(x, &w);
        for (const std::optional<Words>& read : c.shown) {
            if (read) {
                writes.Shown(*read);
            } else {
                writes.End();
            }
        }
        WrittenWords low(2);
        low[0] = 0x0005;
        EXPECT_EQ(writes.Complete(low, &c.device), c.sent);
    }
}

}  // namespace
}  // namespace velmora
