// The Modbus RTU servers on pty pairs: exact frames from the test and a
// libmodbus RTU master over a null-modem pair.
#include <string>

#include "common/serial_line_rate.h"
#include "modbus_master.h"
#include "slave_test_support.h"

namespace slavekit_test {
namespace {

// The error reporters below are lambdas without captures, so they need static storage to leave
// their texts in. SetUp empties it for each test.
std::vector<std::string> g_reports;

class RtuServerTest : public SlaveKitTest {
protected:
    void SetUp() override {
        SlaveKitTest::SetUp();
        g_reports.clear();
        device = AddDevice(1);
        // The library counts values from 1 while the wire counts from 0: item 1 of area 3 is the
        // register that a request for address 00 00 reads.
        SetModbusValue(device, 3, 1, 0x1234);
    }

    // Sends a request and reads the reply, if any.
    Bytes Exchange(PtyPair& line, const Bytes& request, milliseconds timeout = milliseconds(1000)) {
        // An empty result means silence, and then the call has lasted the whole time-out. A reply
        // ends once the line has been quiet for ReceiveFrame's gap.
        line.Send(request);
        return line.ReceiveFrame(timeout);
    }

    // Unit 1, added through AddDevice so that TearDown removes it again.
    SlaveDeviceHandle device = nullptr;
};

TEST_F(RtuServerTest, AnswersAReadExactly) {
    PtyPair line;
    // After the path come the baud rate, the data bits, the stop bits code and the parity code.
    ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), 9600, 8, 0, 0), 1);
    EXPECT_EQ(Exchange(line, Hex("01 03 00 00 00 01 84 0A")), Hex("01 03 02 12 34 B5 33"));
    // The reply can reach the test before the sent frame has been recorded, so wait for both
    // events before indexing them.
    ASSERT_TRUE(recorder.WaitUntil([&] { return recorder.Frames().size() == 2; }));
    const auto frames = recorder.Frames();
    EXPECT_EQ(frames[0].direction, SLAVEKIT_FRAME_RECEIVED);
    EXPECT_EQ(frames[0].bytes, Hex("01 03 00 00 00 01 84 0A"));
    EXPECT_EQ(frames[1].direction, SLAVEKIT_FRAME_SENT);
    const auto reads = recorder.Reads();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].area, 3);
}

struct RtuCase {
    const char* name;
    Bytes request;
    Bytes reply;  // empty: no reply expected
};

void PrintTo(const RtuCase& c, std::ostream* os) { *os << c.name; }


// WithParamInterface adds the parameter to a fixture that already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class RtuExchangeTest : public RtuServerTest, public ::testing::WithParamInterface<RtuCase> {};

TEST_P(RtuExchangeTest, AnswersAsExpected) {
    const RtuCase& c = GetParam();
    PtyPair line;
    ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), 19200, 8, 0, 0), 1);
    // A silent row has to sit out its whole time-out, so it gets a shorter one than a row that
    // expects an answer.
    const Bytes reply = Exchange(line, c.request, c.reply.empty() ? milliseconds(400) : milliseconds(1000));
    EXPECT_EQ(reply, c.reply);
}

// Silence and refusal are kept apart: a bad CRC, a foreign unit and function 7 get no answer,
// while a local request that is understood but not allowed gets an exception, the function code
// with its top bit set. 126 registers (7E) are one too many and give code 3. Address 27 0F is
// 9999, the last of the block, so two registers from there give code 2. Function 20 (14) gives 94
// with code 1.
INSTANTIATE_TEST_SUITE_P(
    Table, RtuExchangeTest,
    ::testing::Values(
        RtuCase{"bad_crc", Hex("01 03 00 00 00 01 84 0B"), {}},
        RtuCase{"other_unit", WithCrc(Hex("09 03 00 00 00 01")), {}},
        RtuCase{"noise_before_frame", Hex("F8 FF FE 01 03 00 00 00 01 84 0A"), Hex("01 03 02 12 34 B5 33")},
        RtuCase{"unsupported_function", WithCrc(Hex("01 07 00 00 00 00")), {}},
        RtuCase{"read_126_registers", WithCrc(Hex("01 03 00 00 00 7E")), WithCrc(Hex("01 83 03"))},
        RtuCase{"write_registers_byte_count_too_large", WithCrc(Hex("01 10 00 00 00 01 04 00 07 00 08")),
                WithCrc(Hex("01 90 03"))},
        RtuCase{"read_past_the_block", WithCrc(Hex("01 03 27 0F 00 02")), WithCrc(Hex("01 83 02"))},
        RtuCase{"function_20_is_refused", WithCrc(Hex("01 14 00 00 00 01")), WithCrc(Hex("01 94 01"))},
        RtuCase{"write_coil", WithCrc(Hex("01 05 00 04 FF 00")), WithCrc(Hex("01 05 00 04 FF 00"))},
        RtuCase{"write_registers", WithCrc(Hex("01 10 00 00 00 02 04 00 07 00 08")),
                WithCrc(Hex("01 10 00 00 00 02"))},
        RtuCase{"mask_write", WithCrc(Hex("01 16 00 00 00 F2 00 25")), WithCrc(Hex("01 16 00 00 00 F2 00 25"))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtuServerTest, ReadOf125RegistersIsOneFrame) {
    PtyPair line;
    ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), 115200, 8, 0, 0), 1);
    // 0x7D is 125 registers, so the reply holds 3 bytes of head, 250 of data and 2 of CRC, 255 in
    // all.
    const Bytes reply = Exchange(line, WithCrc(Hex("01 03 00 00 00 7D")));
    ASSERT_EQ(reply.size(), 255u);
    EXPECT_EQ(reply[2], 250);
    // Computing the CRC afresh over all but the last two bytes must give the same frame again.
    EXPECT_EQ(WithCrc(Bytes(reply.begin(), reply.end() - 2)), reply);
}

TEST_F(RtuServerTest, WritesAreReportedNotStored) {
    PtyPair line;
    ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), 9600, 8, 0, 0), 1);
    // Ten coils from address 3, packed low bit first: CD is 1100 1101 and gives 1, 0, 1, 1, 0, 0,
    // 1, 1, then 01 gives 1, 0.
    Exchange(line, WithCrc(Hex("01 0F 00 03 00 0A 02 CD 01")));
    // The AND mask is 00F2 and the OR mask 0025. From 0x1234 the masks make 0x0030 | 0x0005 =
    // 0x0035, which is reported as a plain register value.
    Exchange(line, WithCrc(Hex("01 16 00 00 00 F2 00 25")));
    // Read without waiting, because each Exchange has already seen its reply and the write
    // callback has to run before that.
    const auto writes = recorder.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].area, 0);
    EXPECT_EQ(writes[0].start, 3);
    EXPECT_EQ(writes[0].values, (std::vector<uint16_t>{1, 0, 1, 1, 0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(writes[1].values, std::vector<uint16_t>{(0x1234 & 0xF2) | (0x25 & ~0xF2)});
    // The mask write was computed from this value but did not change it; storing a write is left
    // to the host.
    EXPECT_EQ(GetModbusValue(device, 3, 1), 0x1234);
}

TEST_F(RtuServerTest, UnknownUnitIsSilentButReported) {
    PtyPair line;
    ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), 9600, 8, 0, 0), 1);
    const Bytes request = WithCrc(Hex("09 03 00 00 00 01"));
    // No exception goes out for a foreign unit: on a shared line another slave may be the one to
    // answer.
    EXPECT_TRUE(Exchange(line, request, milliseconds(400)).empty());
    const auto frames = recorder.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, request);
    EXPECT_EQ(frames[0].direction, SLAVEKIT_FRAME_RECEIVED);
}

TEST_F(RtuServerTest, BytesBehindARequestAreDroppedWithTheReply) {
    PtyPair line;
    ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), 9600, 8, 0, 0), 1);
    Bytes request = Hex("01 03 00 00 00 01 84 0A");
    // 01 03 looks like the start of another request to unit 1. If these two bytes were kept, they
    // would stand in front of the next frame and spoil it.
    request.push_back(0x01);
    request.push_back(0x03);
    EXPECT_EQ(Exchange(line, request), Hex("01 03 02 12 34 B5 33"));
    // The port is purged before the reply, so the next frame starts clean.
    EXPECT_EQ(Exchange(line, Hex("01 03 00 00 00 01 84 0A")), Hex("01 03 02 12 34 B5 33"));
}

TEST_F(RtuServerTest, LibmodbusMasterReadsAndWrites) {
    // libmodbus and the server each open a port by path, so one pty pair, whose master has no such
    // path, is not enough.
    NullModem cable;
    ASSERT_EQ(StartRTUServer2(cable.EndB().c_str(), 9600, 8, 0, 0), 1);
    ModbusMaster master = ModbusMaster::Rtu(cable.EndA(), 1);
    ASSERT_TRUE(master.Connected());
    uint16_t registers[3] = {};
    ASSERT_EQ(modbus_read_registers(master.get(), 0, 3, registers), 3);
    EXPECT_EQ(registers[0], 0x1234);
    const uint16_t values[2] = {5, 6};
    ASSERT_EQ(modbus_write_registers(master.get(), 10, 2, values), 2);
    ASSERT_EQ(modbus_write_bit(master.get(), 1, 1), 1);
    uint8_t bits[2] = {};
    ASSERT_EQ(modbus_read_bits(master.get(), 0, 2, bits), 2);
    // Only the two writes count here; the reads before and between them go to the read
    // notification.
    const auto writes = recorder.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].start, 10);
    EXPECT_EQ(writes[0].values, (std::vector<uint16_t>{5, 6}));
    EXPECT_EQ(writes[1].values, std::vector<uint16_t>{1});
}

TEST_F(RtuServerTest, StoppingOneServerLeavesTheOthersRunning) {
    PtyPair lines[3];
    ASSERT_EQ(StartRTUServer1(lines[0].SlavePath().c_str(), 9600, 8, 0, 0), 1);
    ASSERT_EQ(StartRTUServer2(lines[1].SlavePath().c_str(), 9600, 8, 0, 0), 1);
    ASSERT_EQ(StartRTUServer3(lines[2].SlavePath().c_str(), 9600, 8, 0, 0), 1);
    EXPECT_EQ(StartRTUServer3(lines[2].SlavePath().c_str(), 9600, 8, 0, 0), 0);
    EXPECT_EQ(StopRTUServer2(), 1);
    const Bytes request = Hex("01 03 00 00 00 01 84 0A");
    const Bytes reply = Hex("01 03 02 12 34 B5 33");
    EXPECT_EQ(Exchange(lines[0], request), reply);
    // The pair holds its own slave descriptor, so this request can be written although no server
    // has the port open.
    EXPECT_TRUE(Exchange(lines[1], request, milliseconds(400)).empty());
    EXPECT_EQ(Exchange(lines[2], request), reply);

    // Server 2 starts again with other settings.
    ASSERT_EQ(StartRTUServer2(lines[1].SlavePath().c_str(), 19200, 8, 2, 2), 1);
    // Exactly one reply is expected, although the same request was also sent while server 2 was
    // stopped.
    EXPECT_EQ(Exchange(lines[1], request), reply);
}

TEST_F(RtuServerTest, RequestsQueuedBeforeTheStartAreNotAnswered) {
    PtyPair line;
    const Bytes request = Hex("01 03 00 00 00 01 84 0A");
    // The pty takes these bytes before a server opens the port, so the start itself has to discard
    // them.
    line.Send(request);
    ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), 9600, 8, 0, 0), 1);
    EXPECT_TRUE(line.ReceiveFrame(milliseconds(400)).empty());
    EXPECT_EQ(Exchange(line, request), Hex("01 03 02 12 34 B5 33"));
    // Makes sure that the early request is not answered late, after the fresh one.
    EXPECT_TRUE(line.ReceiveFrame(milliseconds(200)).empty());
}

TEST_F(RtuServerTest, UnopenablePortIsReportedAndRefused) {
    EnableErrorReporter([](const char* text) { g_reports.emplace_back(text); });
    EXPECT_EQ(StartRTUServer4("/nonexistent/ttyX", 9600, 8, 0, 0), 0);
    EXPECT_EQ(StartRTUServer4("not a port", 9600, 8, 0, 0), 0);
    EXPECT_EQ(StartRTUServer4(nullptr, 9600, 8, 0, 0), 0);
    // A missing path, a malformed one and a null one all end in the same text, one report for each
    // try.
    EXPECT_EQ(g_reports, std::vector<std::string>(3, "Error: Could not open the RS232 port!"));

    PtyPair line;
    const std::string path = line.SlavePath();
    // This port does open, so the refusal comes from the settings and the report names the path
    // and the four values.
    EXPECT_EQ(StartRTUServer4(path.c_str(), 0, 8, 0, 0), 0);  // no such rate
    EXPECT_EQ(StartRTUServer4(path.c_str(), 9600, 9, 0, 0), 0);
    // Three reports from above and two from here; the check also guards the two index accesses
    // that follow.
    ASSERT_EQ(g_reports.size(), 5u);
    EXPECT_EQ(g_reports[3], "Serial port " + path + " refuses 0 baud, 8 data bits, stop bits code 0, parity code 0");
    EXPECT_EQ(g_reports[4], "Serial port " + path + " refuses 9600 baud, 9 data bits, stop bits code 0, parity code 0");
    // Five failed starts must leave server 4 free to start.
    ASSERT_EQ(StartRTUServer4(line.SlavePath().c_str(), 9600, 8, 0, 0), 1);
    EXPECT_EQ(Exchange(line, Hex("01 03 00 00 00 01 84 0A")), Hex("01 03 02 12 34 B5 33"));
}

// Rates without a termios constant, 56000 among them, are set on the line.
TEST_F(RtuServerTest, ServesAtRatesWithoutATermiosConstant) {
    for (const uint32_t rate : {56000u, 250000u}) {
        SCOPED_TRACE(rate);
        PtyPair line;
        ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), rate, 8, 0, 0), 1);
        // On Linux both ends of a pty share the slave's line settings, so the rate that the server
        // set can be read back through the master.
        EXPECT_EQ(velmora::SerialLineRate(line.MasterFd()), rate);
        EXPECT_EQ(Exchange(line, Hex("01 03 00 00 00 01 84 0A")), Hex("01 03 02 12 34 B5 33"));
        // The next round starts server 1 again, which would be refused while it still runs. The
        // server also has to let go of this line before the pair closes it.
        StopRTUServer1();
    }
}

// The reporter is host code: it may call back into the library, even into the
// server whose start it reports.
TEST_F(RtuServerTest, ErrorReporterMayCallTheServerItReports) {
    EnableErrorReporter([](const char* text) {
        g_reports.emplace_back(text);
        // This runs while StartRTUServer1 is still under way. A start that held a plain lock on
        // its server while reporting would block here for good.
        StopRTUServer1();
    });
    EXPECT_EQ(StartRTUServer1("/nonexistent/ttyX", 9600, 8, 0, 0), 0);
    EXPECT_EQ(g_reports, std::vector<std::string>(1, "Error: Could not open the RS232 port!"));
}

}  // namespace
}  // namespace slavekit_test
