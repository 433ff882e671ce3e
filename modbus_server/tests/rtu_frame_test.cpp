// The RTU frame checker, check sum and character timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtu_frame.h"

namespace slavekit {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the check sum of the code under test, low byte first: 0x0A84 becomes the bytes 84 0A.
// CrcMatchesKnownFrames pins it to literal bytes, which the other tables here lean on.
Bytes WithCrc(Bytes frame) {
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

TEST(RtuFrameTest, CrcMatchesKnownFrames) {
    EXPECT_EQ(WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01}), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
    EXPECT_EQ(WithCrc({0x01, 0x03, 0x02, 0x12, 0x34}), (Bytes{0x01, 0x03, 0x02, 0x12, 0x34, 0xB5, 0x33}));
    EXPECT_EQ(WithCrc({0x01, 0x83, 0x03}), (Bytes{0x01, 0x83, 0x03, 0x01, 0x31}));
}

struct CheckCase {
    const char* name;
    Bytes bytes;
    FrameState state;
    // Compared only for a decided frame; the kIncomplete rows carry 0 as a filler.
    size_t length;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }


class FrameCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(FrameCheckTest, Decides) {
    const CheckCase& c = GetParam();
    // Unit 1 is local and the others are foreign, which in some rows decides whether a wrong check
    // sum still gives a whole frame.
    const FrameCheck check = CheckRtuFrame(c.bytes.data(), c.bytes.size(), [](uint8_t unit) { return unit == 1; });
    EXPECT_EQ(check.state, c.state);
    if (c.state != FrameState::kIncomplete) {
        EXPECT_EQ(check.length, c.length);
    }
}

// A foreign unit's function 3 can open a request or a reply. The request takes 8 bytes, the reply
// 3 + 4 data bytes + 2 for the CRC = 9, and the matching CRC shows where the frame ends.
const Bytes kOtherRead = WithCrc({0x02, 0x03, 0x00, 0x00, 0x00, 0x02});
const Bytes kOtherReply = WithCrc({0x02, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02});

// For functions 15, 16 and 21 the length follows the byte count, not the quantity: 7 bytes up to
// and including the count, then the data, then 2 for the CRC. Two registers with a byte count of 2
// thus end at 7 + 2 + 2 = 11. Bytes behind the end do not alter the length. A wrong CRC on the
// local unit still yields kComplete, so that state alone does not vouch for the check sum.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameCheckTest,
    ::testing::Values(
        CheckCase{"five_bytes", {1, 3, 0, 0, 0}, FrameState::kIncomplete, 0},
        CheckCase{"exception_reply", {2, 0x83, 2, 0, 0, 0}, FrameState::kInvalid, 5},
        CheckCase{"read_seven_bytes", {1, 3, 0, 0, 0, 1, 0}, FrameState::kIncomplete, 0},
        CheckCase{"read_local_unit_bad_crc", {1, 3, 0, 0, 0, 1, 0, 0}, FrameState::kComplete, 8},
        CheckCase{"function_20_local", {1, 20, 0, 0, 0, 1, 0, 0}, FrameState::kComplete, 8},
        CheckCase{"other_unit_request", kOtherRead, FrameState::kComplete, 8},
        CheckCase{"other_unit_reply", kOtherReply, FrameState::kComplete, 9},
        CheckCase{"other_unit_bad_crc", {2, 3, 0, 0, 0, 1, 0, 0}, FrameState::kIncomplete, 0},
        CheckCase{"write_single", {7, 6, 0, 0, 0, 1, 0, 0}, FrameState::kComplete, 8},
        CheckCase{"write_coils_needs_data", {1, 15, 0, 0, 0, 9, 2, 0, 0, 0}, FrameState::kIncomplete, 0},
        CheckCase{"write_coils_whole", {1, 15, 0, 0, 0, 9, 2, 0, 0, 0, 0}, FrameState::kComplete, 11},
        CheckCase{"write_registers_whole", {1, 16, 0, 0, 0, 1, 2, 0, 0, 0, 0, 9}, FrameState::kComplete, 11},
        CheckCase{"write_registers_ends_at_the_byte_count", {1, 16, 0, 0, 0, 2, 2, 0, 0, 0, 0}, FrameState::kComplete,
                  11},
        CheckCase{"write_coils_ends_at_the_byte_count", {1, 15, 0, 0, 0, 8, 3, 0, 0, 0, 0, 0}, FrameState::kComplete,
                  12},
        CheckCase{"write_registers_byte_count_still_to_come", {1, 16, 0, 0, 0, 2}, FrameState::kIncomplete, 0},
        CheckCase{"function_21", {1, 21, 0, 0, 0, 1, 2, 0, 0, 0, 0}, FrameState::kComplete, 11},
        CheckCase{"mask_write", {1, 22, 0, 0, 0, 0, 0, 0, 0, 0}, FrameState::kComplete, 10},
        CheckCase{"unknown_function", {1, 0x41, 0, 0, 0, 0, 0}, FrameState::kInvalid, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtuFrameTest, ScanDropsNoiseAndTellsWhatToDoNext) {
    struct ScanCase {
        const char* name;
        Bytes bytes;
        RtuScan action;
        size_t length;
        Bytes left;  // the buffer's front after the scan
    };
    const Bytes request = WithCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
    Bytes noisyRequest = {0xF8, 0xFF};
    noisyRequest.insert(noisyRequest.end(), request.begin(), request.end());
    // 0xF8 to 0xFF lie above 247, the highest Modbus unit address, so in front of a frame they
    // count as noise.
    const ScanCase cases[] = {
        {"request", request, RtuScan::kRequest, 8, request},
        {"noise_before_request", noisyRequest, RtuScan::kRequest, 8, request},
        {"only_noise", {0xF8, 0xF9, 0xFF}, RtuScan::kDrop, 0, {}},
        {"part_of_a_request", {0xFF, 0x01, 0x03, 0x00}, RtuScan::kReadMore, 0, {0x01, 0x03, 0x00}},
        {"exception_of_another_unit", {0x02, 0x83, 0x02, 0xC0, 0xF1, 0x00}, RtuScan::kDrop, 5, {0x02, 0x83, 0x02, 0xC0, 0xF1}},
        {"unknown_function", {0x01, 0x41, 0, 0, 0, 0, 0}, RtuScan::kDrop, 7, {0x01, 0x41, 0, 0, 0, 0, 0}},
        {"frame_limit", Bytes(kRtuFrameLimit, 0x01), RtuScan::kDrop, kRtuFrameLimit, Bytes(kRtuFrameLimit, 0x01)},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The scan gets a copy because it moves what follows the noise to the front of the buffer.
        Bytes buffer = c.bytes;
        size_t n = buffer.size();
        const RtuScanResult scan = ScanRtuBuffer(buffer.data(), n, [](uint8_t unit) { return unit == 1; });
        EXPECT_EQ(scan.action, c.action);
        EXPECT_EQ(scan.length, c.length);
        // Stops here when fewer bytes remain than the row lists, before the range below is built
        // from them.
        ASSERT_GE(n, c.left.size());
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.left.size()), c.left);
    }
}

TEST(RtuFrameTest, CharacterTiming) {
    // The expected gaps agree with 3.5 characters of ten bits, rounded down to whole milliseconds:
    // 35 bits take 3.6 ms at 9600 baud, giving 3, and 0.3 ms at 115200, giving 0. The second
    // chance is one more in each row, so it stays above 0 where the gap does not.
    struct Timing { uint32_t baud; int gap; int secondChance; };
    for (const Timing& t : {Timing{9600, 3, 4}, Timing{115200, 0, 1}, Timing{1200, 29, 30}, Timing{19200, 1, 2}}) {
        SCOPED_TRACE(t.baud);
        EXPECT_EQ(CharacterGapMs(t.baud), t.gap);
        EXPECT_EQ(SecondChanceDelayMs(t.baud), t.secondChance);
    }
}

}  // namespace
}  // namespace slavekit
