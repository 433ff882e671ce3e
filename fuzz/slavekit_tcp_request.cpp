// The bytes a Modbus TCP master sends on one connection, taken request by
// request as a session takes them: header, announced body, reply.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "request_frames.h"
#include "support/fuzz_check.h"
#include "support/slave_units.h"

using namespace slavekit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmora::fuzz::SlaveUnits& units = velmora::fuzz::SharedSlaveUnits();
    std::array<uint8_t, kMaxTcpReply> reply;
    size_t offset = 0;
    while (size - offset >= kMbapHeaderSize) {
        const size_t bodyLength = MbapBodyLength(data + offset);
        const size_t frameLength = kMbapHeaderSize + bodyLength;
        // An oversized body is dropped unread; a short one ends the connection.
        if (frameLength > kMaxTcpRequest) {
            offset += std::min(frameLength, size - offset);
            continue;
        }
        if (size - offset < frameLength) break;
        // A copy of exactly the request, so that a read past it is caught.
        const std::vector<uint8_t> frame(data + offset, data + offset + frameLength);
        const size_t replyLength = AnswerTcpRequest(units.handler, frame.data(), bodyLength, reply);
        if (replyLength > 0) {
            FUZZ_CHECK(replyLength >= 9 && replyLength <= kMaxTcpReply);
            FUZZ_CHECK(frame[2] == 0 && frame[3] == 0);  // other protocols are never answered
            FUZZ_CHECK(MbapBodyLength(reply.data()) == replyLength - kMbapHeaderSize);
            FUZZ_CHECK(reply[0] == frame[0] && reply[1] == frame[1] && reply[6] == frame[6]);
        }
        offset += frameLength;
    }
    return 0;
}
