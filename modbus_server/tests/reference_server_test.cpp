// Raw requests at the protocol's limits, over TCP and over a pty line, answered
// exactly as libmodbus's own server answers the same bytes with the same cells.
#include <modbus/modbus.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "slave_test_support.h"

namespace slavekit_test {
namespace {

constexpr int kCells = 10000;  // a new device's block size
// Cells from here up to kCells stay zero on the libmodbus side, so long reads cover both filled
// and empty cells.
constexpr int kFilledCells = 300;

// Each cell differs from its neighbours, so a reply that starts one register off does not match.
// The highest index used is 300, which gives 2101 and fits 16 bits.
uint16_t RegisterValue(int index) { return static_cast<uint16_t>(index * 7 + 1); }
// A period of 3 does not line up with bytes: bits 0 to 23 pack to 49 92 24, so swapped bytes or
// reversed bits show up.
uint8_t BitValue(int index) { return index % 3 == 0 ? 1 : 0; }

// libmodbus's cells, filled like the device of the fixture.
struct MappingDeleter {
    void operator()(modbus_mapping_t* mapping) const { modbus_mapping_free(mapping); }
};
using Mapping = std::unique_ptr<modbus_mapping_t, MappingDeleter>;

// The input tables are shifted by one index, so a read from the wrong table shows: register 0
// holds 1, input register 0 holds 8. SetUp of the fixture must fill the device by the same rule.
Mapping FilledMapping() {
    Mapping mapping(modbus_mapping_new(kCells, kCells, kCells, kCells));
    for (int i = 0; i < kFilledCells; ++i) {
        mapping->tab_bits[i] = BitValue(i);
        mapping->tab_input_bits[i] = BitValue(i + 1);
        mapping->tab_input_registers[i] = RegisterValue(i + 1);
        mapping->tab_registers[i] = RegisterValue(i);
    }
    return mapping;
}

// One request through libmodbus's server: received, answered, and the bytes it
// wrote read back from the peer's end.
Bytes ReferenceExchange(modbus_t* ctx, int peer, const Bytes& request, Bytes (*readReply)(int)) {
    // By default libmodbus waits without limit for a request. These limits, 300 ms for its start
    // and 100 ms between bytes, make an incomplete one end in an error instead of a hang.
    modbus_set_indication_timeout(ctx, 0, 300000);
    modbus_set_byte_timeout(ctx, 0, 100000);
    (void)!write(peer, request.data(), request.size());
    // modbus_receive is not told the size of the buffer, so it must hold the longest frame of
    // either transport.
    uint8_t query[MODBUS_MAX_ADU_LENGTH];
    const int length = modbus_receive(ctx, query);
    // An error gives -1 and an ignored request gives 0. Nothing is answered then, and the empty
    // result tells the test to expect silence.
    if (length > 0) {
        const Mapping mapping = FilledMapping();
        modbus_reply(ctx, query, length, mapping.get());
    }
    return readReply(peer);
}

Bytes ReadAvailable(int fd) {
    Bytes bytes;
    pollfd entry{fd, POLLIN, 0};
    // Reading goes on until the line has been quiet for 50 ms, so a reply that arrives in pieces
    // is joined and no reply gives an empty result.
    while (poll(&entry, 1, 50) > 0 && (entry.revents & POLLIN)) {
        uint8_t chunk[512];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

Bytes TcpReference(const Bytes& request) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return {};
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
    // One end of the pair serves as an accepted connection, so the context neither listens nor
    // connects and its port 0 is not used.
    modbus_set_socket(ctx, pair[0]);
    const Bytes reply = ReferenceExchange(ctx, pair[1], request, ReadAvailable);
    modbus_free(ctx);
    // modbus_free does not close the socket, so both ends are closed here.
    close(pair[0]);
    close(pair[1]);
    return reply;
}

Bytes RtuReference(const Bytes& request) {
    PtyPair line;
    modbus_t* ctx = modbus_new_rtu(line.SlavePath().c_str(), 19200, 'N', 8, 1);
    // Over RTU libmodbus ignores requests to other units, so its server must be given the unit
    // that Rtu() puts in each frame.
    modbus_set_slave(ctx, 1);
    Bytes reply;
    if (modbus_connect(ctx) == 0) {
        reply = ReferenceExchange(ctx, line.MasterFd(), request, ReadAvailable);
        modbus_close(ctx);
    }
    modbus_free(ctx);
    return reply;
}

Bytes Mbap(const Bytes& pdu) {
    // The length counts the unit byte as well: a PDU of 5 bytes gives 6, and the frame begins 00
    // 2A 00 00 00 06 01.
    const size_t length = pdu.size() + 1;
    Bytes frame = {0x00, 0x2A, 0x00, 0x00, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x01};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

Bytes Rtu(const Bytes& pdu) { return WithCrc(Concat(Hex("01"), pdu)); }

enum class Transport { kTcp, kRtu };

struct ReferenceCase {
    std::string name;
    Transport transport;
    Bytes request;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

// Request PDUs sent both ways, to unit 1.
struct PduCase {
    const char* name;
    Bytes pdu;
};

// The cases sit on both sides of each limit: 125 registers or 2000 bits for a read, 123 registers
// or 1968 coils for a write. Others give a byte count that does not fit the quantity, such as 124
// registers, which need 248 bytes, sent with 246.
std::vector<PduCase> LimitPdus() {
    // Address 27 0F is 9999, the last cell, so reading 2 registers there leaves the block. 1F 40
    // is 8000, from where 2000 inputs end exactly at 10000, while 1F 41 goes one past it.
    return {
        {"read_125_registers", Hex("03 00 00 00 7D")},
        {"read_126_registers", Hex("03 00 00 00 7E")},
        {"read_127_registers", Hex("03 00 00 00 7F")},
        {"read_126_input_registers", Hex("04 00 00 00 7E")},
        {"read_0_registers", Hex("03 00 00 00 00")},
        {"read_126_registers_past_the_block", Hex("03 27 0F 00 7E")},
        {"read_2_registers_past_the_block", Hex("03 27 0F 00 02")},
        {"read_2000_coils", Hex("01 00 00 07 D0")},
        {"read_2001_coils", Hex("01 00 00 07 D1")},
        {"read_2000_discrete_inputs_at_the_block_end", Hex("02 1F 40 07 D0")},
        {"read_2000_discrete_inputs_past_the_block", Hex("02 1F 41 07 D0")},
        {"read_2001_discrete_inputs", Hex("02 00 00 07 D1")},
        {"write_coil_on", Hex("05 00 03 FF 00")},
        {"write_coil_off", Hex("05 00 03 00 00")},
        {"write_coil_other_value", Hex("05 00 03 12 34")},
        {"write_coil_value_1", Hex("05 00 03 00 01")},
        {"write_123_registers", Concat(Hex("10 00 00 00 7B F6"), Repeat(0x11, 246))},
        {"write_124_registers_in_246_bytes", Concat(Hex("10 00 00 00 7C F6"), Repeat(0x11, 246))},
        {"write_2_registers_in_6_bytes", Hex("10 00 00 00 02 06 00 01 00 02 00 03")},
        {"write_2_registers_in_2_bytes", Hex("10 00 00 00 02 02 00 01")},
        {"write_0_registers", Hex("10 00 00 00 00 00")},
        {"write_1968_coils", Concat(Hex("0F 00 00 07 B0 F6"), Repeat(0x55, 246))},
        {"write_1969_coils", Concat(Hex("0F 00 00 07 B1 F7"), Repeat(0x55, 247))},
        {"write_0_coils", Hex("0F 00 00 00 00 00")},
        {"write_register", Hex("06 00 07 AB CD")},
        {"mask_write", Hex("16 00 02 00 F2 00 25")},
        {"unsupported_function_8", Hex("08 00 00 00 00")},
    };
}

std::vector<ReferenceCase> ReferenceCases() {
    std::vector<ReferenceCase> cases;
    for (const PduCase& c : LimitPdus()) {
        cases.push_back({std::string("tcp_") + c.name, Transport::kTcp, Mbap(c.pdu)});
        cases.push_back({std::string("rtu_") + c.name, Transport::kRtu, Rtu(c.pdu)});
    }
    Bytes badCrc = Rtu(Hex("03 00 00 00 01"));
    // The two cases damage one checksum byte each, the last one here and the one before it below.
    // They are RTU only, as a TCP frame carries no checksum.
    badCrc.back() ^= 0x01;
    cases.push_back({"rtu_bad_crc", Transport::kRtu, badCrc});
    Bytes badCrcWrite = Rtu(Hex("06 00 07 AB CD"));
    badCrcWrite[badCrcWrite.size() - 2] ^= 0x80;
    cases.push_back({"rtu_bad_crc_write", Transport::kRtu, badCrcWrite});
    return cases;
}

class ReferenceReplyTest : public SlaveKitTest, public ::testing::WithParamInterface<ReferenceCase> {
protected:
    void SetUp() override {
        SlaveKitTest::SetUp();
        SlaveDeviceHandle device = AddDevice(1);
        for (int i = 0; i < kFilledCells; ++i) {
            // SetModbusValue counts addresses from 1, libmodbus's tables from 0, so cell i of the
            // mapping is address i + 1 here.
            const auto address = static_cast<uint16_t>(i + 1);
            SetModbusValue(device, SLAVEKIT_AREA_COILS, address, BitValue(i));
            SetModbusValue(device, SLAVEKIT_AREA_DISCRETE_INPUTS, address, BitValue(i + 1));
            SetModbusValue(device, SLAVEKIT_AREA_INPUT_REGISTERS, address, RegisterValue(i + 1));
            SetModbusValue(device, SLAVEKIT_AREA_HOLDING_REGISTERS, address, RegisterValue(i));
        }
    }
};

TEST_P(ReferenceReplyTest, AnswersAsLibmodbusDoes) {
    const ReferenceCase& c = GetParam();
    Bytes expected;
    Bytes reply;
    if (c.transport == Transport::kTcp) {
        // The reference runs first because its answer sets the wait below: a full second for an
        // expected reply, but only 300 ms where silence is expected and has to be waited out.
        expected = TcpReference(c.request);
        const uint16_t port = StartTcp();
        RawClient client(port);
        ASSERT_TRUE(client.Connected());
        client.Send(c.request);
        reply = client.Receive(4096, milliseconds(expected.empty() ? 300 : 1000));
    } else {
        expected = RtuReference(c.request);
        PtyPair line;
        ASSERT_EQ(StartRTUServer1(line.SlavePath().c_str(), 19200, 8, 0, 0), 1);
        line.Send(c.request);
        reply = line.ReceiveFrame(milliseconds(expected.empty() ? 400 : 1000));
    }
    EXPECT_EQ(reply, expected);
    // A request that goes unanswered is still reported to the host.
    EXPECT_TRUE(recorder.WaitUntil([&] { return !recorder.Frames().empty(); }));
    // The report must hold the request byte for byte, with its TCP header or its checksum, even
    // where that checksum is wrong.
    EXPECT_EQ(recorder.Frames().front().bytes, c.request);
}

// The names become test names, which must be unique. The tcp_ and rtu_ prefixes keep the two uses
// of one PDU apart.
INSTANTIATE_TEST_SUITE_P(Limits, ReferenceReplyTest, ::testing::ValuesIn(ReferenceCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace slavekit_test
