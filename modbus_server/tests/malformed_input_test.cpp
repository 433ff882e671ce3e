// Truncated, oversized and garbage input never crashes or hangs a server; it
// keeps answering well-formed requests afterwards.
#include <algorithm>
#include <random>
#include <string>

#include "modbus_master.h"
#include "slave_test_support.h"

namespace slavekit_test {
namespace {

// The seed alone decides the bytes, because the standard fixes the sequence of mt19937, so a
// failing case repeats on each run. The cast keeps the low 8 bits of each 32-bit draw.
Bytes Garbage(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

struct MalformedCase {
    const char* name;
    Bytes bytes;
    // When false, the TCP test reads for up to 100 ms after sending, which gives the server time
    // to act on the bytes before the master connects.
    bool closeAfter;
};

// GoogleTest finds this overload by argument lookup and prints the case by its name instead of
// dumping its bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }


class MalformedTcpTest : public SlaveKitTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedTcpTest, ServerSurvivesAndAnswersOthers) {
    const MalformedCase& c = GetParam();
    AddDevice(1);
    const uint16_t port = StartTcp();
    {
        // The raw client lives until the end of this block, so its connection is still held on
        // this side while the master is polled. That checks that one stuck peer does not hold up
        // another.
        RawClient attacker(port);
        ASSERT_TRUE(attacker.Connected());
        attacker.Send(c.bytes);
        if (!c.closeAfter) attacker.Receive(4096, milliseconds(100));
        ModbusMaster master = ModbusMaster::Tcp(port, 1);
        ASSERT_TRUE(master.Connected());
        // Starts at 1, so the 0 expected below can only have come from the reply.
        uint16_t value = 1;
        EXPECT_EQ(modbus_read_registers(master.get(), 0, 1, &value), 1);
        EXPECT_EQ(value, 0);
    }
    // Random bytes may happen to form a valid write, so only the two cases with "garbage" in their
    // name may leave one recorded. The hand-made requests must change nothing, the cut-short
    // writes included.
    EXPECT_TRUE(recorder.Writes().empty() || std::string(c.name).find("garbage") != std::string::npos);
}

// Bytes 4 and 5 of the header hold the length, which counts the unit byte and all after it.
// "header_without_body" announces 6 bytes and brings none, "body_cut_short" brings 2 of 6, and
// "length_one" has room for the unit but not for a function code.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedTcpTest,
    ::testing::Values(
        MalformedCase{"part_of_a_header_then_close", Hex("00 01 00"), true},
        MalformedCase{"part_of_a_header_kept_open", Hex("00 01 00"), false},
        MalformedCase{"header_without_body", Hex("00 01 00 00 00 06"), false},
        MalformedCase{"body_cut_short", Hex("00 01 00 00 00 06 01 03"), false},
        MalformedCase{"length_zero", Hex("00 01 00 00 00 00"), false},
        MalformedCase{"length_one", Hex("00 01 00 00 00 01 01"), false},
        MalformedCase{"length_4091", Hex("00 01 00 00 0F FB"), false},
        MalformedCase{"length_65535_with_data", Concat(Hex("00 01 00 00 FF FF"), Repeat(0x03, 5000)), false},
        MalformedCase{"write_registers_huge_quantity", Hex("00 01 00 00 00 07 01 10 00 00 FF FF FE"), false},
        MalformedCase{"write_coils_no_data", Hex("00 01 00 00 00 07 01 0F 00 00 00 10 02"), false},
        MalformedCase{"garbage", Garbage(3000, 1), false},
        MalformedCase{"garbage_then_close", Garbage(777, 2), true}),
    [](const auto& info) { return std::string(info.param.name); });

class OversizedLengthTest : public SlaveKitTest {};

TEST_F(OversizedLengthTest, ReportedAsHeaderAndSixZeroBytesWithoutReply) {
    AddDevice(1);
    const uint16_t port = StartTcp();
    RawClient client(port);
    client.Send(Hex("00 07 00 00 0F FB 01 03"));
    EXPECT_TRUE(client.Receive(4096, milliseconds(200)).empty());
    ASSERT_TRUE(recorder.WaitUntil([&] { return !recorder.Frames().empty(); }));
    // 0F FB announces 4091 bytes. The report is 12 bytes long: the six header bytes as sent, then
    // six zeros in place of the 01 03 that followed them.
    EXPECT_EQ(recorder.Frames()[0].bytes, Hex("00 07 00 00 0F FB 00 00 00 00 00 00"));
}

class MalformedRtuTest : public SlaveKitTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedRtuTest, ServerSurvivesAndAnswersAgain) {
    const MalformedCase& c = GetParam();
    // Addresses count from 1 here and from 0 on the wire, so this is the register that the request
    // below reads at 00 00, and 12 34 is the data in the expected reply.
    SetModbusValue(AddDevice(1), 3, 1, 0x1234);
    PtyPair line;
    ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), 19200, 8, 0, 0), 1);
    line.Send(c.bytes);
    // Keep asking until the server has dropped the bad bytes and answers.
    const Bytes request = Hex("01 03 00 00 00 01 84 0A");
    const Bytes expected = Hex("01 03 02 12 34 B5 33");
    bool answered = false;
    // The first requests may be taken as the tail of the broken frame and get no answer, hence up
    // to 8 tries with a wait of up to 800 ms each.
    for (int attempt = 0; attempt < 8 && !answered; ++attempt) {
        line.Send(request);
        const Bytes reply = line.ReceiveFrame(milliseconds(800));
        // Only the end of the reply is compared, as an answer to the bad bytes may stand before
        // it. The size check must come first, or the start of the comparison would lie before the
        // buffer.
        answered = reply.size() >= expected.size() &&
                   std::equal(expected.begin(), expected.end(), reply.end() - expected.size());
    }
    EXPECT_TRUE(answered);
}

// "other_units_traffic" is a request to unit 2 and that unit's reply, as heard on a shared line.
// In "long_run_of_one_byte" each byte could begin a frame for unit 1 with function 1.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedRtuTest,
    ::testing::Values(
        MalformedCase{"truncated_request", Hex("01 03 00"), false},
        MalformedCase{"exception_of_another_unit", Hex("05 83 02 C0 F1"), false},
        MalformedCase{"unknown_function", WithCrc(Hex("01 41 00 00 00 01")), false},
        MalformedCase{"only_noise_bytes", Repeat(0xFF, 50), false},
        MalformedCase{"oversized_write", Concat(Hex("01 10 00 00 FF FF FE"), Repeat(0x00, 300)), false},
        MalformedCase{"long_run_of_one_byte", Repeat(0x01, 300), false},
        MalformedCase{"other_units_traffic", Concat(WithCrc(Hex("02 03 00 00 00 02")), WithCrc(Hex("02 03 04 00 01 00 02"))),
                      false},
        MalformedCase{"garbage", Garbage(600, 3), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace slavekit_test
