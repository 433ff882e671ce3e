/*
 * Plays a Modbus device in memory, with no socket or line behind it. Transact takes a request
 * frame apart, records it, lets Answer read or change the register arrays, and wraps the result in
 * the framing chosen at construction. Recording comes before the check for silence, so tests also
 * see requests that got no reply. The framing passed in only judges whether the finished reply is
 * complete.
 */
#include "support/simulated_slave.h"

#include "framework/checksum.h"

namespace velmora::drivers::testing {
namespace {

// High byte first; a field that runs past the end reads as 0.
uint16_t Get16(std::span<const uint8_t> bytes, size_t at) {
    return at + 1 < bytes.size() ? static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]) : 0;
}

void Put16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace

bool CSimulatedSlave::EnsureOpen() {
    ++m_openCalls;
    return connectable;
}

FrameStatus CSimulatedSlave::Transact(std::span<const uint8_t> frame, const IFraming& framing, CFrameBuffer& reply) {
    // An MBAP header is 7 bytes, the last being the unit; skipping 6 makes the body start with the
    // unit in both framings. For RTU the two CRC bytes are cut from the end.
    const size_t header = m_kind == FrameKind::kMbap ? 6 : 0;
    const auto body = m_kind == FrameKind::kMbap ? frame.subspan(header) : frame.first(frame.size() - 2);
    SeenRequest request{body[0], body[1], Get16(body, 2), Get16(body, 4), {}};
    // Data starts at 7, after unit, function, address, quantity and a byte count.
    if (request.function == 15 || request.function == 16) request.payload.assign(body.begin() + 7, body.end());
    m_requests.push_back(request);
    if (silent) return FrameStatus::kTimedOut;

    std::vector<uint8_t> bytes{request.unit};
    const auto pdu = Answer(request);
    bytes.insert(bytes.end(), pdu.begin(), pdu.end());
    if (m_kind == FrameKind::kMbap) {
        // The transaction id is echoed. The length counts unit and PDU: one register read gives 1
        // + 1 + 1 + 2 = 5.
        std::vector<uint8_t> mbap{frame[0], frame[1], 0, 0};
        Put16(mbap, static_cast<uint16_t>(bytes.size()));
        bytes.insert(bytes.begin(), mbap.begin(), mbap.end());
    } else {
        const uint16_t crc = Crc16(bytes);
        bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
        bytes.push_back(static_cast<uint8_t>(crc >> 8));
    }
    // Runs after length and CRC are set, so a changed byte no longer matches them unless the test
    // mends them.
    if (tamper) tamper(bytes);
    if (!reply.Append(bytes)) return FrameStatus::kError;
    // A cut reply counts as a time-out, as if the rest never came.
    return framing.IsComplete(reply) ? FrameStatus::kGood : FrameStatus::kTimedOut;
}

std::vector<uint8_t> CSimulatedSlave::Answer(const SeenRequest& request) {
    std::vector<uint8_t> pdu{request.function};
    const uint16_t start = request.address;
    const uint16_t count = request.quantity;
    switch (request.function) {
    case 1: case 2: {
        const auto& bits = request.function == 1 ? coils : discrete;
        // Rounds up to whole bytes: 10 bits take 2, and bit 9 lands in byte 1 as bit 1.
        std::vector<uint8_t> packed((count + 7) / 8, 0);
        for (uint16_t i = 0; i < count; ++i)
            if (bits[static_cast<uint16_t>(start + i)]) packed[i / 8] |= static_cast<uint8_t>(1 << (i % 8));
        pdu.push_back(static_cast<uint8_t>(packed.size()));
        pdu.insert(pdu.end(), packed.begin(), packed.end());
        return pdu;
    }
    case 3: case 4: {
        const auto& bank = request.function == 3 ? holding : input;
        pdu.push_back(static_cast<uint8_t>(2 * count));
        // The cast wraps the address, so 65535 + 1 reads entry 0 and stays inside the array.
        for (uint16_t i = 0; i < count; ++i) Put16(pdu, bank[static_cast<uint16_t>(start + i)]);
        return pdu;
    }
    case 5:
        coils[start] = count == 0xFF00;
        break;
    case 6:
        holding[start] = count;
        break;
    case 15:
        for (uint16_t i = 0; i < count; ++i) coils[static_cast<uint16_t>(start + i)] = (request.payload[i / 8] >> (i % 8)) & 1;
        break;
    case 16:
        for (uint16_t i = 0; i < count; ++i) holding[static_cast<uint16_t>(start + i)] = Get16(request.payload, 2 * i);
        break;
    default:
        // An exception reply: function 8 comes back as 0x88 with code 1, illegal function.
        return {static_cast<uint8_t>(request.function | 0x80), 1};
    }
    // The four writes are confirmed by echoing the address and the value or quantity.
    Put16(pdu, start);
    Put16(pdu, count);
    return pdu;
}

}  // namespace velmora::drivers::testing
