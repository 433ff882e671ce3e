#include "command/master_writes.h"

#include <cstddef>
#include <cstdint>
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

}  // namespace
}  // namespace velmora
