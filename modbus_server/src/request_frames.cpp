#include "request_frames.h"

#include <algorithm>

#include "rtu_frame.h"

namespace slavekit {
namespace {

// Unit, function code and CRC.
constexpr size_t kMinRtuRequest = 4;

// Protocol identifier 0; any other belongs to another protocol on the same framing.
bool IsModbusProtocol(const uint8_t* header) { return header[2] == 0 && header[3] == 0; }

}  // namespace

size_t MbapBodyLength(const uint8_t* header) { return static_cast<size_t>(header[4] << 8 | header[5]); }

size_t AnswerTcpRequest(CRequestHandler& handler, const uint8_t* frame, size_t bodyLength,
                        std::array<uint8_t, kMaxTcpReply>& reply) {
    if (bodyLength < 2 || !IsModbusProtocol(frame)) return 0;
    const uint8_t unitId = frame[6];
    if (!handler.Answer(unitId, frame + 7, bodyLength - 1)) return 0;

    const size_t pduLength = handler.ReplyLength();
    reply[0] = frame[0];
    reply[1] = frame[1];
    reply[2] = 0;
    reply[3] = 0;
    reply[4] = static_cast<uint8_t>((pduLength + 1) >> 8);
    reply[5] = static_cast<uint8_t>(pduLength + 1);
    reply[6] = unitId;
    std::copy_n(handler.Reply(), pduLength, reply.begin() + 7);
    return 7 + pduLength;
}

size_t AnswerRtuRequest(CRequestHandler& handler, const uint8_t* frame, size_t length,
                        std::array<uint8_t, kMaxRtuReply>& reply) {
    // On a shared line a corrupted frame is never answered: its unit may be wrong too.
    if (length < kMinRtuRequest || !HasValidCrc(frame, length)) return 0;
    if (!handler.Answer(frame[0], frame + 1, length - 3)) return 0;

    const size_t pduLength = handler.ReplyLength();
    reply[0] = frame[0];
    std::copy_n(handler.Reply(), pduLength, reply.begin() + 1);
    const uint16_t crc = Crc16(reply.data(), 1 + pduLength);
    reply[1 + pduLength] = static_cast<uint8_t>(crc);
    reply[2 + pduLength] = static_cast<uint8_t>(crc >> 8);
    return 3 + pduLength;
}

}  // namespace slavekit
