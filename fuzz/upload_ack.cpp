// A datagram that reaches the tool's upload socket while it waits for the
// gateway's acknowledgement: decoded, and offered to the wait for one packet.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "upload/upload_ack.h"

using namespace velmora::client;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    DecodeUploadAck(datagram);
    static const std::vector<CUploadPacket> packets = BuildUploadPackets("<KVZ/>");
    CAckWaiter waiter(0x7F000001);
    waiter.Expect(packets[size % packets.size()]);
    waiter.Offer(datagram, 0x7F000001);
    waiter.Offer(datagram, 0x7F000002);
    return 0;
}
