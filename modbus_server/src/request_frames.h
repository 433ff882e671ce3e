#pragma once
// Whole Modbus TCP and RTU request frames answered into reply frames. Pure: the
// servers receive and send, these only decode and build.
#include <array>
#include <cstddef>
#include <cstdint>

#include "modbus_request.h"

namespace slavekit {

// MBAP header: transaction, protocol, length.
constexpr size_t kMbapHeaderSize = 6;
// Largest request a TCP session takes in; a longer body is dropped unread.
constexpr size_t kMaxTcpRequest = 4096;
// Header, unit and reply PDU.
constexpr size_t kMaxTcpReply = 7 + kMaxReplyPdu;
// Unit, reply PDU and CRC.
constexpr size_t kMaxRtuReply = 1 + kMaxReplyPdu + 2;

// The byte count that follows the header, as the header announces it.
size_t MbapBodyLength(const uint8_t* header);

// Answers a whole TCP request (header and a body of bodyLength bytes). The
// reply's length, 0 when there is none: a protocol identifier other than 0, a
// body without unit and function code, or a unit that no device has.
size_t AnswerTcpRequest(CRequestHandler& handler, const uint8_t* frame, size_t bodyLength,
                        std::array<uint8_t, kMaxTcpReply>& reply);

// Answers a whole RTU request frame (unit, PDU, CRC). The reply's length, 0
// when there is none: a wrong CRC, or a unit that no device has.
size_t AnswerRtuRequest(CRequestHandler& handler, const uint8_t* frame, size_t length,
                        std::array<uint8_t, kMaxRtuReply>& reply);

}  // namespace slavekit
