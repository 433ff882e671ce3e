/*
 * Feeds hand-written frames to the RTU, ASCII and MBAP framings and compares what they build, when
 * they take a reply as complete, how they judge it and what they read from it. MakeFraming
 * supplies the framing, and BufferOf plays the transport by filling a buffer and setting its
 * status. Completion, verification and data access are tested apart, so a frame that one of them
 * takes may be refused by another. The tests share no state: the MBAP transaction counter belongs
 * to a framing object and starts at 0 in each new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/checksum.h"
#include "framework/framing.h"

namespace velmora::drivers {
namespace {

using Bytes = std::vector<uint8_t>;

// The status stands for what the transport found while receiving; Verify takes it into account, so
// a case can pair the same bytes with kGood or kTimedOut.
CFrameBuffer BufferOf(const Bytes& bytes, FrameStatus status = FrameStatus::kGood) {
    CFrameBuffer buffer;
    buffer.Reset();
    buffer.Append(bytes);
    buffer.SetStatus(status);
    return buffer;
}

Bytes AsciiBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Appends the CRC low byte first, as RTU sends it: 0xCDC5 goes out as C5 CD.
Bytes WithCrc(Bytes bytes) {
    const uint16_t crc = Crc16(bytes);
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    return bytes;
}

// Makes a new framing for each call, so an MBAP request starts with transaction identifier 0. The
// bytes are copied out because the buffer ends with this function.
Bytes Built(FrameKind kind, const CRequestPdu& pdu, uint8_t unit = 1) {
    auto framing = MakeFraming(kind);
    CFrameBuffer request;
    framing->BuildRequest(unit, pdu, request);
    EXPECT_EQ(request.Status(), FrameStatus::kGood);
    return Bytes(request.Bytes().begin(), request.Bytes().end());
}

// An empty input gives the start value of each checksum, 0xFFFF and 0. The LRC is the two's
// complement of the byte sum: 01 + 03 + 0A = 0E gives F2.
TEST(Checksums, MatchKnownVectors) {
    EXPECT_EQ(Crc16(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}), 0xCDC5);
    EXPECT_EQ(Crc16(Bytes{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}), 0x8776);
    EXPECT_EQ(Crc16(Bytes{}), 0xFFFF);
    EXPECT_EQ(Lrc(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}), 0xF2);
    EXPECT_EQ(Lrc(Bytes{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}), 0x7E);
    EXPECT_EQ(Lrc(Bytes{}), 0x00);
}

TEST(FrameBuilding, WrapsRequestsPerKind) {
    const auto read = CRequestPdu::Read(3, 0, 10);
    EXPECT_EQ(Built(FrameKind::kRtu, read), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    EXPECT_EQ(Built(FrameKind::kAscii, read), AsciiBytes(":01030000000AF2\r\n"));
    // The MBAP length counts the unit and the PDU: 1 + 5 = 6 for a read. For the two registers
    // below it is 1 + 6 + 4 = 11.
    EXPECT_EQ(Built(FrameKind::kMbap, read), (Bytes{0, 0, 0, 0, 0, 6, 1, 3, 0, 0, 0, 10}));

    // Registers go out in array order, each with its high byte first, so the caller decides which
    // word of a 32-bit value leads.
    const uint16_t two[] = {0x5678, 0x1234};
    EXPECT_EQ(Built(FrameKind::kMbap, CRequestPdu::WriteRegisters(7, two)),
              (Bytes{0, 0, 0, 0, 0, 11, 1, 16, 0, 7, 0, 2, 4, 0x56, 0x78, 0x12, 0x34}));
    // Function 5 spells "on" as FF 00, while function 15 sends a quantity of 1, a byte count of 1
    // and the bit itself.
    EXPECT_EQ(Built(FrameKind::kRtu, CRequestPdu::WriteCoil(4, true)), WithCrc({1, 5, 0, 4, 0xFF, 0}));
    EXPECT_EQ(Built(FrameKind::kRtu, CRequestPdu::WriteOneCoilMultiple(4, true)), WithCrc({1, 15, 0, 4, 0, 1, 1, 1}));
    // Text bytes keep their order and count as half a register each: two characters give quantity
    // 1 and byte count 2.
    const uint8_t text[] = {'a', 'b'};
    EXPECT_EQ(Built(FrameKind::kRtu, CRequestPdu::WriteRegisterBytes(2, text)), WithCrc({1, 16, 0, 2, 0, 1, 2, 'a', 'b'}));
}

TEST(FrameBuilding, MbapTransactionCounterAdvancesAndWraps) {
    // One framing serves the whole test because the counter lives in it. The 65536 requests carry
    // 0 to 65535, so the last one shows 65535 and the next wraps to 0.
    auto framing = MakeFraming(FrameKind::kMbap);
    CFrameBuffer request;
    for (int i = 0; i < 65536; ++i) framing->BuildRequest(1, CRequestPdu::Read(3, 0, 1), request);
    EXPECT_EQ(framing->TransactionId(request), 65535);
    framing->BuildRequest(1, CRequestPdu::Read(3, 0, 1), request);
    EXPECT_EQ(framing->TransactionId(request), 0);
}

// DataPart tests reuse this type; in the byte count test, complete tells whether the data is
// taken.
struct CompletionCase {
    FrameKind kind;
    Bytes reply;
    bool complete;
};

TEST(FrameCompletion, FollowsTheFunctionCodeTables) {
    // The expected length comes from the function code. In RTU an exception takes 5 bytes, a read
    // 5 plus its byte count, function 6 takes 8 and function 22 takes 10; the frames with codes 0,
    // 8 and 23 do not complete. MBAP goes by the same tables and not by its length field: the
    // function 7 reply completes at 9 bytes though the field says 6. In ASCII an exception
    // completes at the CR, a read at its full length or an early CR LF, and function 8 not even at
    // CR LF.
    const CompletionCase cases[] = {
        {FrameKind::kRtu, {1, 3, 4}, false},
        {FrameKind::kRtu, {1, 0x83, 2, 0xC0}, false},
        {FrameKind::kRtu, {1, 0x83, 2, 0xC0, 0xF1}, true},
        {FrameKind::kRtu, {1, 3, 2, 0, 1, 0}, false},
        {FrameKind::kRtu, {1, 3, 2, 0, 1, 0, 0}, true},
        {FrameKind::kRtu, {1, 6, 0, 1, 0, 3, 0}, false},
        {FrameKind::kRtu, {1, 6, 0, 1, 0, 3, 0, 0}, true},
        {FrameKind::kRtu, {1, 7, 0, 0, 0}, true},
        {FrameKind::kRtu, {1, 8, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {FrameKind::kRtu, {1, 0, 0, 0, 0, 0, 0, 0}, false},
        {FrameKind::kRtu, {1, 23, 0, 0, 0, 0, 0, 0}, false},
        {FrameKind::kRtu, {1, 22, 0, 0, 0, 0, 0, 0, 0}, false},
        {FrameKind::kRtu, {1, 22, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 3, 1, 0x83}, false},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 3, 1, 0x83, 2}, true},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 1, 3, 2, 0, 1}, true},
        // One byte more than expected never completes.
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 1, 3, 2, 0, 1, 9}, false},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 6, 1, 6, 0, 1, 0, 3}, true},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 6, 1, 7, 0}, true},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 6, 1, 22, 0, 0, 0, 0, 0, 0}, true},
        {FrameKind::kAscii, AsciiBytes(":0103"), false},
        {FrameKind::kAscii, AsciiBytes(":018302FA"), false},
        {FrameKind::kAscii, AsciiBytes(":018302FA\r"), true},
        {FrameKind::kAscii, AsciiBytes(":0103020001F"), false},
        {FrameKind::kAscii, AsciiBytes(":0103020001F9\r"), false},
        {FrameKind::kAscii, AsciiBytes(":0103020001F9\r\n"), true},
        // Ends with CR LF before the byte count says so.
        {FrameKind::kAscii, AsciiBytes(":01030400\r\n"), true},
        {FrameKind::kAscii, AsciiBytes(":010600010003000"), false},
        {FrameKind::kAscii, AsciiBytes(":0106000100030000"), true},
        {FrameKind::kAscii, AsciiBytes(":0107000000"), true},
        {FrameKind::kAscii, AsciiBytes(":0108000000000000000000000\r\n"), false},
    };
    for (const auto& c : cases) {
        const auto framing = MakeFraming(c.kind);
        EXPECT_EQ(framing->IsComplete(BufferOf(c.reply)), c.complete)
            << static_cast<int>(c.kind) << " size " << c.reply.size();
    }
}

// A byte count of C8 is 200 bytes or 400 digits: colon, 6 header digits, 400 data digits, 2 LRC
// digits and CR LF make 411. A count held in too small a type would complete far too early.
TEST(FrameCompletion, AsciiByteCount200CompletesAt411Characters) {
    const auto framing = MakeFraming(FrameKind::kAscii);
    std::string text = ":0103C8" + std::string(400, '0');
    EXPECT_FALSE(framing->IsComplete(BufferOf(AsciiBytes(text + "0"))));  // 408 characters
    EXPECT_FALSE(framing->IsComplete(BufferOf(AsciiBytes(text + "000"))));
    EXPECT_TRUE(framing->IsComplete(BufferOf(AsciiBytes(text + "0000"))));  // 411
}

TEST(FrameCompletion, SerialTextCountsLengthOnlyAfterAColon) {
    const auto plain = MakeFraming(FrameKind::kAscii, {});
    const auto colon = MakeFraming(FrameKind::kAscii, {.resetFill = 0, .asciiLengthNeedsColon = true});
    // This text has the 15 characters that a byte count of 2 asks for, but neither a colon nor CR
    // LF. So length alone can complete it, and the colon option decides whether length is counted.
    const auto reply = BufferOf(AsciiBytes("X0103020001F9xx"));
    EXPECT_TRUE(plain->IsComplete(reply));
    EXPECT_FALSE(colon->IsComplete(reply));
    EXPECT_TRUE(colon->IsComplete(BufferOf(AsciiBytes(":0103020001F9xx"))));
}

struct VerifyCase {
    FrameKind kind;
    Bytes reply;
    FrameStatus transportStatus;
    FrameStatus expected;
    // StatusNumber depends on the kind: in these cases an ASCII status is one higher than the same
    // status in RTU or MBAP, such as 2 instead of 1 for a good reply.
    int number;
};

TEST(FrameVerify, GivesTheStatusPerKind) {
    // A timeout from the transport passes through unchecked: the bytes 1, 3, 2 give kError after
    // kGood but stay kTimedOut after kTimedOut. An exception is reported as such once the checksum
    // holds, as in ASCII 01 + 83 + 02 = 86, whose LRC is 7A. Hex digits count in either case, and
    // an MBAP frame that ends before its function code is an error.
    const VerifyCase cases[] = {
        {FrameKind::kRtu, WithCrc({1, 3, 2, 0x12, 0x34}), FrameStatus::kGood, FrameStatus::kGood, 1},
        {FrameKind::kRtu, {1, 3, 2, 0x12, 0x34, 0, 0}, FrameStatus::kGood, FrameStatus::kError, 3},
        {FrameKind::kRtu, WithCrc({1, 0x83, 2}), FrameStatus::kGood, FrameStatus::kException, 4},
        {FrameKind::kRtu, {1, 3, 2}, FrameStatus::kGood, FrameStatus::kError, 3},
        {FrameKind::kRtu, {1, 3, 2}, FrameStatus::kTimedOut, FrameStatus::kTimedOut, 2},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 3, 1}, FrameStatus::kGood, FrameStatus::kError, 3},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 3, 1, 0x83, 2}, FrameStatus::kGood, FrameStatus::kException, 4},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 1, 3, 2, 0, 1}, FrameStatus::kGood, FrameStatus::kGood, 1},
        {FrameKind::kAscii, AsciiBytes(":0103020001F9\r\n"), FrameStatus::kGood, FrameStatus::kGood, 2},
        {FrameKind::kAscii, AsciiBytes(":0103020001f9\r\n"), FrameStatus::kGood, FrameStatus::kGood, 2},
        {FrameKind::kAscii, AsciiBytes(":0103020001F8\r\n"), FrameStatus::kGood, FrameStatus::kError, 4},
        {FrameKind::kAscii, AsciiBytes(":0183027A\r\n"), FrameStatus::kGood, FrameStatus::kException, 5},
        {FrameKind::kAscii, AsciiBytes(":010302\r\n"), FrameStatus::kGood, FrameStatus::kError, 4},
        {FrameKind::kAscii, AsciiBytes(":01"), FrameStatus::kTimedOut, FrameStatus::kTimedOut, 3},
    };
    for (const auto& c : cases) {
        const auto framing = MakeFraming(c.kind);
        // The framing judges the frame, then StatusNumber turns the result into the number for
        // that kind; both are checked, since the same status has different numbers.
        const FrameStatus status = framing->Verify(BufferOf(c.reply, c.transportStatus));
        EXPECT_EQ(status, c.expected) << static_cast<int>(c.kind) << " size " << c.reply.size();
        EXPECT_EQ(StatusNumber(c.kind, status), c.number);
    }
}

TEST(FrameData, ReadsBitsAndRegistersOfEveryKind) {
    // The three frames carry the same data bytes 12 34 A5 0F, so one set of expectations serves
    // them all. The ASCII frame ends in LRC 00, where FE would match: DataPart reads the data
    // without judging the checksum, which is left to Verify.
    const CompletionCase replies[] = {
        {FrameKind::kRtu, WithCrc({1, 3, 4, 0x12, 0x34, 0xA5, 0x0F}), true},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 7, 1, 3, 4, 0x12, 0x34, 0xA5, 0x0F}, true},
        {FrameKind::kAscii, AsciiBytes(":010304" "1234a50f" "00\r\n"), true},
    };
    for (const auto& c : replies) {
        const auto data = MakeFraming(c.kind)->DataPart(BufferOf(c.reply));
        ASSERT_TRUE(data);
        ASSERT_EQ(data->ByteCount(), 4u);
        // Registers are read high byte first. Bits count from the lowest bit of the first byte:
        // 0x12 is 00010010, so bits 1 and 4 are set and bit 0 is not.
        EXPECT_EQ(data->Register(0), 0x1234);
        EXPECT_EQ(data->Register(1), 0xA50F);
        EXPECT_FALSE(data->Bit(0));
        EXPECT_TRUE(data->Bit(1));
        EXPECT_TRUE(data->Bit(4));
        EXPECT_TRUE(data->HasRegisters(0, 2));
        // Two registers from index 1 would need bytes 2 to 5, and there are 4 bytes in all.
        EXPECT_FALSE(data->HasRegisters(1, 2));
    }
}

TEST(FrameData, IsTakenOnlyWhenTheFrameHoldsExactlyItsByteCount) {
    // A byte count above or below what the frame carries yields no data at all, not the part that
    // arrived. The RTU cases have a matching CRC, so the byte count alone decides them.
    const CompletionCase cases[] = {
        // The byte count claims 8 bytes, but only 2 arrived before CR LF.
        {FrameKind::kAscii, AsciiBytes(":0103081234F0\r\n"), false},
        // 2 bytes claimed, 4 carried.
        {FrameKind::kAscii, AsciiBytes(":01030212345678E6\r\n"), false},
        {FrameKind::kAscii, AsciiBytes(":0103021234B4\r\n"), true},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 7, 1, 3, 200, 1, 2}, false},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 7, 1, 3, 2, 0x12, 0x34, 3}, false},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 1, 3, 2, 0x12, 0x34}, true},
        {FrameKind::kRtu, WithCrc({1, 3, 4, 0x12, 0x34}), false},
        {FrameKind::kRtu, WithCrc({1, 3, 2, 0x12, 0x34, 0x56}), false},
        {FrameKind::kRtu, WithCrc({1, 3, 2, 0x12, 0x34}), true},
    };
    for (const auto& c : cases) {
        const auto data = MakeFraming(c.kind)->DataPart(BufferOf(c.reply));
        EXPECT_EQ(data.has_value(), c.complete) << static_cast<int>(c.kind) << " size " << c.reply.size();
        if (data) {
            EXPECT_EQ(data->Register(0), 0x1234);
        }
    }
}

// Whether the reply belongs to the request, which is a separate question from whether the frame is
// well formed.
struct AnswerCase {
    const char* name;
    FrameKind kind;
    Bytes reply;
    bool answers;
};

// Replies to a read of holding registers from unit 1.
TEST(FrameHeader, ReplyAnswersWithTheRequestsFunctionAndUnitExceptOnMbap) {
    // An exception answers its own function: 0x83 without the top bit is 3, while 0x84 belongs to
    // function 4. MBAP takes a reply from unit 0 or 255 too, but still compares the function code.
    // A frame too short to hold unit and function code answers nothing.
    const AnswerCase cases[] = {
        {"rtu", FrameKind::kRtu, WithCrc({1, 3, 2, 0, 1}), true},
        {"rtu exception", FrameKind::kRtu, WithCrc({1, 0x83, 2}), true},
        {"rtu other unit", FrameKind::kRtu, WithCrc({2, 3, 2, 0, 1}), false},
        {"rtu other function", FrameKind::kRtu, WithCrc({1, 4, 2, 0, 1}), false},
        {"rtu other exception", FrameKind::kRtu, WithCrc({1, 0x84, 2}), false},
        {"rtu one byte", FrameKind::kRtu, {1}, false},
        {"mbap", FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 1, 3, 2, 0, 1}, true},
        {"mbap unit 0", FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 0, 3, 2, 0, 1}, true},
        {"mbap unit 255", FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 0xFF, 3, 2, 0, 1}, true},
        {"mbap unit 0 other function", FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 0, 4, 2, 0, 1}, false},
        {"mbap other function", FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 1, 1, 2, 0, 1}, false},
        {"mbap header only", FrameKind::kMbap, {0, 0, 0, 0, 0, 5, 1}, false},
        {"ascii", FrameKind::kAscii, AsciiBytes(":0103020001F9\r\n"), true},
        {"ascii lower case", FrameKind::kAscii, AsciiBytes(":0183027a\r\n"), true},
        {"ascii other unit", FrameKind::kAscii, AsciiBytes(":1103020001E9\r\n"), false},
        {"ascii other function", FrameKind::kAscii, AsciiBytes(":0104020001F8\r\n"), false},
        {"ascii too short", FrameKind::kAscii, AsciiBytes(":010"), false},
    };
    for (const auto& c : cases) {
        const auto framing = MakeFraming(c.kind);
        CFrameBuffer request;
        framing->BuildRequest(1, CRequestPdu::Read(3, 0, 1), request);
        // Checks the request's own header first, so that a wrong answer below comes from the
        // reply. The new framing numbers this request 0, as the MBAP replies are numbered.
        EXPECT_EQ(framing->Header(request), (FrameHeader{1, 3})) << c.name;
        EXPECT_EQ(ReplyAnswers(*framing, request, BufferOf(c.reply)), c.answers) << c.name;
    }
}

TEST(FrameHeader, ExceptionCodeIsTheByteAfterTheFunctionCode) {
    // The code sits at byte 2 in RTU, at byte 8 in MBAP and in the fifth and sixth hex digits in
    // ASCII. A frame that ends before it gives no value instead of reading past the end.
    const struct {
        FrameKind kind;
        Bytes reply;
        std::optional<uint8_t> code;
    } cases[] = {
        {FrameKind::kRtu, WithCrc({1, 0x83, 2}), 2},
        {FrameKind::kRtu, {1, 0x83}, std::nullopt},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 3, 1, 0x83, 4}, 4},
        {FrameKind::kMbap, {0, 0, 0, 0, 0, 3, 1, 0x83}, std::nullopt},
        {FrameKind::kAscii, AsciiBytes(":0183027A\r\n"), 2},
        {FrameKind::kAscii, AsciiBytes(":0183"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeFraming(c.kind)->ExceptionCode(BufferOf(c.reply)), c.code);
}

}  // namespace
}  // namespace velmora::drivers
