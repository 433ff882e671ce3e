#pragma once
// The datagrams of a project upload to a gateway: a start packet with the
// length and MD5 digest of the UTF-8 project text, data packets of at most
// 1,018 bytes of it, and an end packet; each carries its position in the
// upload as a big-endian sequence number, the start packet being 0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::client {

inline constexpr uint16_t kUploadPort = 21818;
inline constexpr std::size_t kUploadDataBytes = 1018;
inline constexpr std::size_t kUploadStartBytes = 36;
inline constexpr std::size_t kUploadHeadBytes = 5;  // data and end packets before their content
inline constexpr std::string_view kUploadSignature = "Quillbrookvan";

enum UploadPacketType : uint8_t { kPacketStart = 1, kPacketData = 2, kPacketEnd = 3 };

struct CUploadPacket {
    UploadPacketType type = kPacketStart;
    uint16_t sequence = 0;
    std::string bytes;  // the whole datagram
};

// Start, data and end packets in sending order; empty when the text is too
// long for 16-bit sequence numbers or a 32-bit length.
std::vector<CUploadPacket> BuildUploadPackets(std::string_view utf8Text);

}  // namespace velmora::client
