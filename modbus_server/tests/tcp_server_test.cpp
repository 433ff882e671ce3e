// The Modbus TCP server against libmodbus masters and raw sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <thread>

#include <gmock/gmock.h>

#include "modbus_master.h"
#include "slave_test_support.h"

namespace slavekit_test {
namespace {

// An MBAP request or reply: transaction 0x0102, protocol 0, length, unit, PDU.
Bytes Mbap(uint8_t unitId, const Bytes& pdu) {
    // The length field counts the unit byte and the PDU: a PDU of 5 bytes gives length 6 and a
    // frame of 6 + 6 = 12 bytes.
    const size_t length = pdu.size() + 1;
    Bytes frame(6 + length);
    const uint8_t head[] = {0x01, 0x02, 0x00, 0x00, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
                            unitId};
    std::copy(std::begin(head), std::end(head), frame.begin());
    std::copy(pdu.begin(), pdu.end(), frame.begin() + 7);
    return frame;
}

class TcpServerTest : public SlaveKitTest {
protected:
    // The device exists before the server starts, so the first request already finds unit 1.
    void SetUp() override {
        SlaveKitTest::SetUp();
        device = AddDevice(1);
        port = StartTcp();
    }

    SlaveDeviceHandle device = nullptr;
    // Picked anew for each test; 0 when no server could be started.
    uint16_t port = 0;
};

TEST_F(TcpServerTest, ReadsEveryAreaAndNotifiesEachRead) {
    SetModbusValue(device, 0, 1, 0x1234);  // any non-zero value reads as 1
    SetModbusValue(device, 0, 3, 1);
    SetModbusValue(device, 1, 2, 5);
    // Item 10 is address 9 on the wire, which is where the input register is read below.
    SetModbusValue(device, 2, 10, 0xBEEF);
    SetModbusValue(device, 3, 1, 0x1234);
    SetModbusValue(device, 3, 2, 0xFFFF);

    ModbusMaster master = ModbusMaster::Tcp(port, 1);
    ASSERT_TRUE(master.Connected());
    uint8_t bits[4] = {};
    ASSERT_EQ(modbus_read_bits(master.get(), 0, 4, bits), 4);
    // Items 1 and 3 are set, so addresses 0 and 2 read as 1.
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 4), (std::vector<uint8_t>{1, 0, 1, 0}));
    ASSERT_EQ(modbus_read_input_bits(master.get(), 0, 3, bits), 3);
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 3), (std::vector<uint8_t>{0, 1, 0}));
    uint16_t registers[2] = {};
    ASSERT_EQ(modbus_read_input_registers(master.get(), 9, 1, registers), 1);
    EXPECT_EQ(registers[0], 0xBEEF);
    ASSERT_EQ(modbus_read_registers(master.get(), 0, 2, registers), 2);
    EXPECT_EQ(registers[0], 0x1234);
    EXPECT_EQ(registers[1], 0xFFFF);

    const auto reads = recorder.Reads();
    ASSERT_EQ(reads.size(), 4u);
    // Each row is area, start address and count, in the order of the four reads above: coils are
    // area 0, discrete inputs 1, input registers 2 and holding registers 3. The starts are
    // reported as on the wire, counted from 0.
    const int expected[4][3] = {{0, 0, 4}, {1, 0, 3}, {2, 9, 1}, {3, 0, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reads[i].device, device);
        EXPECT_EQ(reads[i].area, expected[i][0]);
        EXPECT_EQ(reads[i].start, expected[i][1]);
        EXPECT_EQ(reads[i].count, expected[i][2]);
    }
}

TEST_F(TcpServerTest, WritesAreReportedButNeverStored) {
    SetModbusValue(device, 3, 6, 0x0012);
    ModbusMaster master = ModbusMaster::Tcp(port, 1);
    ASSERT_TRUE(master.Connected());
    ASSERT_EQ(modbus_write_bit(master.get(), 2, 1), 1);
    ASSERT_EQ(modbus_write_register(master.get(), 3, 0xABCD), 1);
    const uint8_t coils[10] = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
    ASSERT_EQ(modbus_write_bits(master.get(), 20, 10, coils), 10);
    const uint16_t registers[3] = {1, 0x8000, 0xFFFF};
    ASSERT_EQ(modbus_write_registers(master.get(), 100, 3, registers), 3);
    // Address 5 is item 6, which holds 0x0012. The AND mask keeps 0x0012 & 0x00F2 = 0x0012, the OR
    // mask adds 0x0025 & ~0x00F2 = 0x0005, and 0x0017 is reported.
    ASSERT_EQ(modbus_mask_write_register(master.get(), 5, 0x00F2, 0x0025), 1);

    const auto writes = recorder.Writes();
    ASSERT_EQ(writes.size(), 5u);
    struct Expected { int area; int start; std::vector<uint16_t> values; };
    const Expected expected[] = {
        {0, 2, {1}},
        {3, 3, {0xABCD}},
        {0, 20, {1, 0, 1, 1, 0, 0, 0, 0, 1, 1}},
        {3, 100, {1, 0x8000, 0xFFFF}},
        {3, 5, {0x0017}},
    };
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[i].device, device);
        EXPECT_EQ(writes[i].area, expected[i].area);
        EXPECT_EQ(writes[i].start, expected[i].start);
        EXPECT_EQ(writes[i].values, expected[i].values);
    }
    // Item 3 is the coil written at address 2, and item 4 below is the register written at address
    // 3; both still hold their initial 0.
    EXPECT_EQ(GetModbusValue(device, 0, 3), 0);
    EXPECT_EQ(GetModbusValue(device, 3, 4), 0);
    EXPECT_EQ(GetModbusValue(device, 3, 6), 0x0012);
    // Filled with 9 so that a 0 found afterwards must come from the reply.
    uint16_t readBack[3] = {9, 9, 9};
    ASSERT_EQ(modbus_read_registers(master.get(), 100, 3, readBack), 3);
    EXPECT_EQ(readBack[0], 0);
}

TEST_F(TcpServerTest, HostStoresWritesFromTheCallback) {
    // Takes the place of the recorder's write callback until TearDown detaches it.
    EnableWriteNotifyEx([](SlaveDeviceHandle unit, int area, int start, const uint16_t* values, int count) {
        for (int i = 0; i < count; ++i) {
            // start counts from 0 and items from 1: the values for addresses 0 and 1 go to items 1
            // and 2.
            SetModbusValue(unit, static_cast<uint16_t>(area), static_cast<uint16_t>(start + i + 1), values[i]);
        }
    });
    ModbusMaster master = ModbusMaster::Tcp(port, 1);
    const uint16_t registers[2] = {7, 8};
    ASSERT_EQ(modbus_write_registers(master.get(), 0, 2, registers), 2);
    uint16_t readBack[2] = {};
    // Sees the new values only because the callback has finished before the write is answered.
    ASSERT_EQ(modbus_read_registers(master.get(), 0, 2, readBack), 2);
    EXPECT_EQ(readBack[1], 8);
}

TEST_F(TcpServerTest, WritesAreAnsweredWithoutAWriteCallback) {
    EnableWriteNotifyEx(nullptr);
    ModbusMaster master = ModbusMaster::Tcp(port, 1);
    // The callback is optional: without one the master still gets the normal reply.
    EXPECT_EQ(modbus_write_register(master.get(), 0, 1), 1);
}

struct ExchangeCase {
    const char* name;
    Bytes requestPdu;
    Bytes replyPdu;  // empty: compare only the reply's size
    // Counts the 7 header bytes too, so an exception of two PDU bytes has size 9.
    size_t replySize;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }


class TcpExchangeTest : public TcpServerTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(TcpExchangeTest, AnswersExactly) {
    const ExchangeCase& c = GetParam();
    RawClient client(port);
    ASSERT_TRUE(client.Connected());
    client.Send(Mbap(1, c.requestPdu));
    const Bytes reply = client.Receive();
    // Also guards the index accesses below, since a missing reply is an empty vector.
    ASSERT_EQ(reply.size(), c.replySize);
    const size_t length = static_cast<size_t>(reply[4] << 8 | reply[5]);
    // The length field leaves out the first 6 bytes, so an exception reply says 3 and has 9 bytes.
    EXPECT_EQ(length + 6, reply.size());
    // The transaction number set by Mbap has to come back unchanged, as masters match replies by
    // it.
    EXPECT_EQ(reply[0], 0x01);
    EXPECT_EQ(reply[1], 0x02);
    // The two largest reads leave replyPdu empty; for them the size and the header checks above
    // are enough.
    if (!c.replyPdu.empty()) {
        EXPECT_EQ(reply, Mbap(1, c.replyPdu));
    }
}

// The largest reads are 125 registers or 2000 coils, both 250 data bytes and so a reply of 7 + 2 +
// 250 = 259. One item more gives exception 3. 27 0F is address 9999, the last of a block, and 27
// 10 the first one behind it, which gives exception 2. When a request breaks both rules, 3 wins:
// 1969 coils from address 8192 also run past the block, and so does the odd coil value at 27 10. A
// body that disagrees with its own quantity or byte count gives 3 as well.
INSTANTIATE_TEST_SUITE_P(
    Table, TcpExchangeTest,
    ::testing::Values(
        ExchangeCase{"unsupported_function_8", Hex("08 00 00 00 00"), Hex("88 01"), 9},
        ExchangeCase{"unsupported_function_43", Hex("2B 0E 01 00"), Hex("AB 01"), 9},
        ExchangeCase{"read_125_registers", Hex("03 00 00 00 7D"), {}, 259},
        ExchangeCase{"read_126_registers", Hex("03 00 00 00 7E"), Hex("83 03"), 9},
        ExchangeCase{"read_128_registers", Hex("03 00 00 00 80"), Hex("83 03"), 9},
        ExchangeCase{"read_input_128_registers", Hex("04 00 00 00 80"), Hex("84 03"), 9},
        ExchangeCase{"read_2000_coils", Hex("01 00 00 07 D0"), {}, 259},
        ExchangeCase{"read_2001_coils", Hex("01 00 00 07 D1"), Hex("81 03"), 9},
        ExchangeCase{"write_124_registers", Concat(Hex("10 00 00 00 7C F8"), Repeat(0, 248)), Hex("90 03"), 9},
        ExchangeCase{"write_1969_coils_past_the_block", Concat(Hex("0F 20 00 07 B1 F7"), Repeat(0, 247)),
                     Hex("8F 03"), 9},
        ExchangeCase{"read_last_register", Hex("03 27 0F 00 01"), Hex("03 02 00 00"), 11},
        ExchangeCase{"read_past_the_block", Hex("03 27 0F 00 02"), Hex("83 02"), 9},
        ExchangeCase{"discrete_past_the_block", Hex("02 27 10 00 01"), Hex("82 02"), 9},
        ExchangeCase{"write_coil_past_the_block", Hex("05 27 10 FF 00"), Hex("85 02"), 9},
        ExchangeCase{"write_coil_other_value", Hex("05 00 04 12 34"), Hex("85 03"), 9},
        ExchangeCase{"write_coil_other_value_past_block", Hex("05 27 10 12 34"), Hex("85 03"), 9},
        ExchangeCase{"write_register", Hex("06 00 01 AB CD"), Hex("06 00 01 AB CD"), 12},
        ExchangeCase{"write_registers", Hex("10 00 01 00 02 04 00 01 00 02"), Hex("10 00 01 00 02"), 12},
        ExchangeCase{"write_registers_past_block", Hex("10 27 0F 00 02 04 00 01 00 02"), Hex("90 02"), 9},
        ExchangeCase{"write_coils", Hex("0F 00 00 00 09 02 FF 01"), Hex("0F 00 00 00 09"), 12},
        ExchangeCase{"mask_write", Hex("16 00 00 00 F2 00 25"), Hex("16 00 00 00 F2 00 25"), 14},
        ExchangeCase{"mask_write_past_block", Hex("16 27 10 00 F2 00 25"), Hex("96 02"), 9},
        ExchangeCase{"write_registers_short_body", Hex("10 00 00 00 0A 14 00 01 00 02"), Hex("90 03"), 9},
        ExchangeCase{"write_registers_byte_count_too_large", Hex("10 00 00 00 01 04 00 01 00 02"), Hex("90 03"), 9},
        ExchangeCase{"write_coils_byte_count_too_large", Hex("0F 00 00 00 08 02 FF 00"), Hex("8F 03"), 9},
        ExchangeCase{"write_coils_short_body", Hex("0F 00 00 00 10 02 FF"), Hex("8F 03"), 9},
        ExchangeCase{"read_without_quantity", Hex("03 00 00"), Hex("83 03"), 9},
        ExchangeCase{"read_zero_registers", Hex("03 00 00 00 00"), Hex("83 03"), 9},
        ExchangeCase{"read_zero_coils", Hex("01 00 00 00 00"), Hex("81 03"), 9},
        ExchangeCase{"write_zero_registers", Hex("10 00 01 00 00 00"), Hex("90 03"), 9},
        ExchangeCase{"write_zero_coils", Hex("0F 00 01 00 00 00"), Hex("8F 03"), 9},
        ExchangeCase{"write_register_without_value", Hex("06 00 01"), Hex("86 03"), 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TcpServerTest, CoilWriteAndMaskWritePassTheirValues) {
    SetModbusValue(device, 3, 1, 0x0012);
    RawClient client(port);
    // On the wire a coil is FF 00 for on and 00 00 for off; the callback gets 1 and 0.
    client.Send(Mbap(1, Hex("05 00 04 FF 00")));
    // Waiting for each reply keeps the three writes in order and makes sure that they are recorded
    // before they are counted.
    ASSERT_EQ(client.Receive().size(), 12u);
    client.Send(Mbap(1, Hex("05 00 04 00 00")));
    ASSERT_EQ(client.Receive().size(), 12u);
    client.Send(Mbap(1, Hex("16 00 00 00 F2 00 25")));
    ASSERT_EQ(client.Receive().size(), 14u);
    const auto writes = recorder.Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].values, std::vector<uint16_t>{1});
    EXPECT_EQ(writes[1].values, std::vector<uint16_t>{0});
    EXPECT_EQ(writes[2].values, std::vector<uint16_t>{0x0017});
    EXPECT_EQ(GetModbusValue(device, 3, 1), 0x0012);
}

TEST_F(TcpServerTest, ShortWriteNeverReachesTheWriteCallback) {
    RawClient client(port);
    // Announces 10 registers in 20 bytes but carries only 4. The MBAP length fits what is really
    // sent, so the fault lies inside the PDU and the server need not wait for more.
    client.Send(Mbap(1, Hex("10 00 00 00 0A 14 00 01 00 02")));
    EXPECT_EQ(client.Receive(), Mbap(1, Hex("90 03")));
    // 16 coils need two bytes, and only one is there.
    client.Send(Mbap(1, Hex("0F 00 00 00 10 02 FF")));
    EXPECT_EQ(client.Receive(), Mbap(1, Hex("8F 03")));
    // A write of no registers at the block's end.
    client.Send(Mbap(1, Hex("10 27 10 00 00 00")));
    // The quantity of 0 is judged before the address, so this gives 3 and not the 2 of an address
    // past the block.
    EXPECT_EQ(client.Receive(), Mbap(1, Hex("90 03")));
    // The refusals alone would not show whether the callback had run before the check.
    EXPECT_TRUE(recorder.Writes().empty());
}

// Another protocol on the same framing is none of this server's business.
TEST_F(TcpServerTest, OtherProtocolIdentifiersAreDroppedWithoutReply) {
    RawClient client(port);
    for (const uint16_t protocol : {0x0001, 0x00FF, 0xFFFF}) {
        SCOPED_TRACE(protocol);
        // A write, so that a request carried out without a reply would still show up in the
        // recorder.
        Bytes request = Mbap(1, Hex("06 00 01 AB CD"));
        // Bytes 2 and 3 hold the protocol identifier, which is 0 for Modbus.
        request[2] = static_cast<uint8_t>(protocol >> 8);
        request[3] = static_cast<uint8_t>(protocol);
        client.Send(request);
        EXPECT_TRUE(client.Receive(4096, milliseconds(300)).empty());
    }
    EXPECT_TRUE(recorder.Writes().empty());
    // The connection stays in step for the next Modbus request.
    client.Send(Mbap(1, Hex("06 00 01 AB CD")));
    EXPECT_EQ(client.Receive(), Mbap(1, Hex("06 00 01 AB CD")));
}

TEST_F(TcpServerTest, FramesAreReportedWithDirectionAndBytes) {
    SetModbusValue(device, 3, 1, 0x1234);
    RawClient client(port);
    const Bytes request = Mbap(1, Hex("03 00 00 00 01"));
    client.Send(request);
    const Bytes reply = client.Receive();
    ASSERT_EQ(reply, Mbap(1, Hex("03 02 12 34")));
    // The client may have the reply before the sent frame is recorded, so wait for the second
    // event.
    ASSERT_TRUE(recorder.WaitUntil([&] { return recorder.Frames().size() == 2; }));
    const auto frames = recorder.Frames();
    EXPECT_EQ(frames[0].direction, SLAVEKIT_FRAME_RECEIVED);
    EXPECT_EQ(frames[0].bytes, request);
    EXPECT_EQ(frames[1].direction, SLAVEKIT_FRAME_SENT);
    EXPECT_EQ(frames[1].bytes, reply);
}

TEST_F(TcpServerTest, UnknownUnitGetsNoReplyAndTheConnectionStays) {
    RawClient client(port);
    const Bytes request = Mbap(9, Hex("03 00 00 00 01"));
    client.Send(request);
    // Silence instead of an exception, just as on a serial line.
    EXPECT_TRUE(client.Receive(4096, milliseconds(200)).empty());
    client.Send(Mbap(1, Hex("03 00 00 00 01")));
    // The same connection is used again: a foreign unit must neither close it nor leave bytes
    // behind. One register makes 7 + 2 + 2 = 11 bytes.
    EXPECT_EQ(client.Receive().size(), 11u);
    const auto frames = recorder.Frames();
    // At least the first frame must be there before it is indexed. Those of the second exchange
    // may follow it, so the count is left open.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].bytes, request);
    EXPECT_EQ(frames[0].direction, SLAVEKIT_FRAME_RECEIVED);
}

TEST_F(TcpServerTest, RemovedDeviceAndEmptyBlockAreNotServed) {
    SlaveDeviceHandle other = AddDevice(2);
    // With a size of 0 no address lies inside the block, so even register 0 is answered with
    // exception 2.
    DefineDataBlock(other, 3, 0);
    RawClient client(port);
    client.Send(Mbap(2, Hex("03 00 00 00 01")));
    EXPECT_EQ(client.Receive(), Mbap(2, Hex("83 02")));
    client.Send(Mbap(2, Hex("06 00 00 00 01")));
    EXPECT_EQ(client.Receive(), Mbap(2, Hex("86 02")));
    // From here on unit 2 is unknown, so the open connection gets silence where it got an
    // exception before.
    RemoveModbusDevice(other);
    client.Send(Mbap(2, Hex("03 00 00 00 01")));
    EXPECT_TRUE(client.Receive(4096, milliseconds(200)).empty());
}

TEST_F(TcpServerTest, BodyInALaterSegmentIsReadWhole) {
    RawClient client(port);
    const Bytes request = Mbap(1, Hex("10 00 00 00 02 04 00 07 00 08"));
    // Nine bytes are the 7 of the header, the function code and the first address byte.
    client.Send(Bytes(request.begin(), request.begin() + 9));
    // Long enough for the first part to arrive on its own, yet within the time that the server
    // waits for a body; BodyThatComesTooLate has the opposite case with 800 ms.
    std::this_thread::sleep_for(milliseconds(50));
    client.Send(Bytes(request.begin() + 9, request.end()));
    EXPECT_EQ(client.Receive(), Mbap(1, Hex("10 00 00 00 02")));
    const auto writes = recorder.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].values, (std::vector<uint16_t>{7, 8}));
}

// A stream cut anywhere: requests that share a segment, a request split inside
// its header or its body, an oversized request followed by a good one. Every
// good request is answered, in order, and reported whole.
TEST_F(TcpServerTest, RequestsAreAnsweredWhereverTheStreamIsCut) {
    SetModbusValue(device, 3, 1, 0x1234);
    const Bytes read = Mbap(1, Hex("03 00 00 00 01"));
    const Bytes answer = Mbap(1, Hex("03 02 12 34"));
    const Bytes twoReads = Concat(read, read);
    // The length field 13 89 is 5001, and as many bytes follow. The server has to skip exactly
    // these to find the header of the next request.
    const Bytes oversized = Concat(Hex("00 09 00 00 13 89"), Repeat(0x03, 5001));
    struct Case {
        const char* name;
        std::vector<Bytes> segments;
        size_t answers;
    };
    // One read is 12 bytes long. A cut at 15 falls 3 bytes into the second header, and a cut at 20
    // falls behind the second header and its function code. The oversized frame gets no answer, so
    // that row expects only one.
    const Case cases[] = {
        {"three in one segment", {Concat(twoReads, read)}, 3},
        {"second cut in its header", {Bytes(twoReads.begin(), twoReads.begin() + 15), Bytes(twoReads.begin() + 15, twoReads.end())}, 2},
        {"second cut in its body", {Bytes(twoReads.begin(), twoReads.begin() + 20), Bytes(twoReads.begin() + 20, twoReads.end())}, 2},
        {"oversized, then a good one", {Concat(oversized, read)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the cases, and the count below must not include reads of the
        // case before.
        recorder.Clear();
        RawClient client(port);
        for (const Bytes& segment : c.segments) {
            client.Send(segment);
            // Gives the server time to read one segment before the next arrives, so that the cut
            // is really seen.
            std::this_thread::sleep_for(milliseconds(30));
        }
        Bytes expected;
        for (size_t i = 0; i < c.answers; ++i) expected = Concat(expected, answer);
        // Asks for one byte more than expected, so that a surplus reply would make the comparison
        // fail.
        EXPECT_EQ(client.Receive(expected.size() + 1), expected);
        const auto frames = recorder.Frames();
        size_t readsReported = 0;
        for (const auto& frame : frames) {
            // Only a report that equals one whole request counts; requests reported merged or in
            // pieces would leave the count short.
            if (frame.direction == SLAVEKIT_FRAME_RECEIVED && frame.bytes == read) ++readsReported;
        }
        EXPECT_EQ(readsReported, c.answers);
    }
}

// After a body that did not arrive in time, nothing on the stream can be told
// from a header: the connection goes, and the late bytes are never answered.
TEST_F(TcpServerTest, BodyThatComesTooLateClosesTheConnection) {
    RawClient client(port);
    const Bytes request = Mbap(1, Hex("03 00 00 00 01"));
    // The header and the function code, so the server knows that 4 more bytes are due.
    client.Send(Bytes(request.begin(), request.begin() + 8));
    std::this_thread::sleep_for(milliseconds(800));
    Bytes late(request.begin() + 8, request.end());
    // Behind the missing rest comes a complete, good request, which must not be answered either.
    late.insert(late.end(), request.begin(), request.end());
    client.Send(late);
    EXPECT_TRUE(client.WaitClosed(milliseconds(2000)));
    const auto frames = recorder.Frames();
    ASSERT_EQ(frames.size(), 1u);
    // Only the 8 bytes that came in time are reported, as one frame; nothing from the late segment
    // follows.
    EXPECT_EQ(frames[0].bytes, Bytes(request.begin(), request.begin() + 8));
}

// Written by the accept thread, read by the test.
std::mutex g_reportsLock;
std::vector<std::string> g_reports;

// Returns a copy made under the lock, as the reporter may be appending from another thread.
std::vector<std::string> Reports() {
    std::lock_guard lock(g_reportsLock);
    return g_reports;
}

TEST_F(TcpServerTest, AtTheLimitTheQuietestConnectionMakesRoomAndTheLogCountsThem) {
    StopTCPServer();
    // 0 and a negative value are refused and must leave the limits as they are; the counts in the
    // report below show which ones hold.
    EXPECT_EQ(SetMaxTCPConnections(0), 0);
    ASSERT_EQ(SetMaxTCPConnections(2), 1);
    EXPECT_EQ(SetMaxTCPConnectionsPerAddress(-1), 0);
    // One address may hold every connection: the cap alone decides.
    ASSERT_EQ(SetMaxTCPConnectionsPerAddress(2), 1);
    // Needs no lock: the server is stopped and the reporter is not yet installed.
    g_reports.clear();
    EnableErrorReporter([](const char* text) {
        std::lock_guard lock(g_reportsLock);
        g_reports.emplace_back(text);
    });
    port = StartTcp();
    const Bytes request = Mbap(1, Hex("03 00 00 00 01"));
    const Bytes reply = Mbap(1, Hex("03 02 00 00"));

    // Connects and sends nothing, so it is the one to go when a third client arrives.
    RawClient quiet(port);
    RawClient polling(port);
    polling.Send(request);
    // Once the reply is here the server has noted the request, and polling counts as more recently
    // active than quiet.
    ASSERT_EQ(polling.Receive(), reply);
    RawClient third(port);
    EXPECT_TRUE(quiet.WaitClosed(milliseconds(1000)));
    third.Send(request);
    EXPECT_EQ(third.Receive(), reply);

    // Masters that keep polling stay; each newcomer takes the place of the one quiet longest,
    // or of one that never sent a request.
    std::vector<std::unique_ptr<RawClient>> newcomers;
    for (int i = 0; i < 4; ++i) {
        // Polling once more before each newcomer makes the other connection the quieter one.
        // Without this, polling itself could be closed.
        polling.Send(request);
        ASSERT_EQ(polling.Receive(), reply);
        newcomers.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(newcomers.back()->Connected());
        // With two places, round 0 pushes out third and rounds 1 to 3 the newcomer of the round
        // before. That makes four closings, after the one of quiet.
        EXPECT_TRUE((i == 0 ? third : *newcomers[i - 1]).WaitClosed(milliseconds(1000)));
    }
    polling.Send(request);
    EXPECT_EQ(polling.Receive(), reply);
    // The last newcomer has not been pushed out and is served like any other master.
    newcomers.back()->Send(request);
    EXPECT_EQ(newcomers.back()->Receive(), reply);

    // Told once, with the count; the closings since are told as the server stops.
    const std::string line = "Modbus TCP connections full (2 served, 2 per address): connections from 127.0.0.1 closed: ";
    const std::string cause = "; most connections held by 127.0.0.1";
    // Five connections have been closed by now, but only the first has been told.
    EXPECT_THAT(Reports(), ::testing::ElementsAre(line + "1" + cause));
    StopTCPServer();
    // The stop adds the second line for the four closings in the loop, so the two counts make up
    // all five.
    EXPECT_THAT(Reports(), ::testing::ElementsAre(line + "1" + cause, line + "4" + cause));
}

TEST_F(TcpServerTest, SeveralMastersAtOnce) {
    // Item i holds i, so the register at address a reads as a + 1 and a reply shows which start it
    // belongs to.
    for (uint16_t i = 1; i <= 100; ++i) SetModbusValue(device, 3, i, i);
    constexpr int kMasters = 6;
    std::atomic<int> failures{0};
    std::vector<std::thread> masters;
    for (int m = 0; m < kMasters; ++m) {
        // m is captured by value because the loop goes on changing it while the threads run.
        masters.emplace_back([&, m] {
            // Each thread has its own context, as a libmodbus context is not meant to be used by
            // several threads at once.
            ModbusMaster master = ModbusMaster::Tcp(port, 1);
            if (!master.Connected()) {
                ++failures;
                return;
            }
            for (int round = 0; round < 50; ++round) {
                uint16_t registers[100] = {};
                // Starts run from 0 to 49, so 50 registers stay within the 100 that were set. In
                // the same round the masters ask for different starts, so a reply sent to the
                // wrong master is noticed.
                const int start = (m * 7 + round) % 50;
                if (modbus_read_registers(master.get(), start, 50, registers) != 50 || registers[0] != start + 1) {
                    ++failures;
                }
            }
        });
    }
    for (auto& master : masters) master.join();
    EXPECT_EQ(failures, 0);
    // 6 masters with 50 rounds make 300 reads. After the joins every reply has arrived, so no
    // further read is under way.
    EXPECT_EQ(recorder.Reads().size(), static_cast<size_t>(kMasters * 50));
}

TEST_F(TcpServerTest, DisconnectingMasterDoesNotHarmOthers) {
    ModbusMaster steady = ModbusMaster::Tcp(port, 1);
    ASSERT_TRUE(steady.Connected());
    for (int i = 0; i < 5; ++i) {
        RawClient leaving(port);
        // 4 of the 7 header bytes; the destructor then closes the socket at the end of each round.
        leaving.Send(Hex("00 01 00 00"));  // part of a header, then gone
    }
    uint16_t value = 0;
    // The steady connection was opened before the others came and went, and it has to answer
    // without a reconnect.
    EXPECT_EQ(modbus_read_registers(steady.get(), 0, 1, &value), 1);
}

TEST_F(TcpServerTest, StopClosesEveryConnectionAndAllowsARestart) {
    RawClient first(port);
    RawClient second(port);
    first.Send(Mbap(1, Hex("03 00 00 00 01")));
    // The first connection has served a request and the second is idle; the stop has to close both
    // kinds.
    ASSERT_EQ(first.Receive().size(), 11u);
    EXPECT_EQ(StopTCPServer(), 1);
    EXPECT_TRUE(first.WaitClosed(milliseconds(1000)));
    EXPECT_TRUE(second.WaitClosed(milliseconds(1000)));
    // Stopping a server that is already stopped also counts as success.
    EXPECT_EQ(StopTCPServer(), 1);

    // The same port is taken again at once. Connections that the server has just closed may still
    // linger in the kernel and must not block the new listener.
    ASSERT_EQ(StartTCPServer(port), 1);
    RawClient third(port);
    third.Send(Mbap(1, Hex("03 00 00 00 01")));
    EXPECT_EQ(third.Receive().size(), 11u);
}

TEST_F(TcpServerTest, StartFailsWhenRunningOrThePortIsTaken) {
    // The refused start leaves the running server alone; it is stopped on the next line.
    EXPECT_EQ(StartTCPServer(port), 0);
    StopTCPServer();
    RawClient holder(port);  // nothing listens now
    EXPECT_FALSE(holder.Connected());
    const int blocker = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Bound to all local addresses, so it collides with the server whichever local address that
    // one uses.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A listening socket holds the port even against a server that sets SO_REUSEADDR.
    ASSERT_EQ(listen(blocker, 1), 0);
    EXPECT_EQ(StartTCPServer(port), 0);
    close(blocker);
}

}  // namespace
}  // namespace slavekit_test
