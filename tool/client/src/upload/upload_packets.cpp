/*
 * Cuts a project text into numbered datagrams, all built in memory before the caller sends any. A
 * shared head of type byte and two-byte sequence opens each one, and the digest in the start
 * packet covers the whole text, not a slice.
 */
#include "upload/upload_packets.h"

#include <limits>

#include "upload/md5_digest.h"

namespace velmora::client {
namespace {

// The highest byte goes first: value 0x0102 with width 2 appends 01 02.
void PutBigEndian(std::string& bytes, uint32_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

CUploadPacket Packet(UploadPacketType type, uint16_t sequence) {
    CUploadPacket packet{type, sequence, {}};
    packet.bytes += static_cast<char>(type);
    PutBigEndian(packet.bytes, sequence, 2);
    return packet;
}

}  // namespace

std::vector<CUploadPacket> BuildUploadPackets(std::string_view utf8Text) {
    // Rounds up: 1018 bytes need one data packet, 1019 need two, an empty text none.
    const std::size_t dataPackets = (utf8Text.size() + kUploadDataBytes - 1) / kUploadDataBytes;
    // The end packet's sequence is dataPackets + 1 and must fit 16 bits, so at most 65534 data
    // packets pass, or 66,713,612 bytes of text.
    if (utf8Text.size() > std::numeric_limits<uint32_t>::max() ||
        dataPackets + 1 > std::numeric_limits<uint16_t>::max()) {
        return {};
    }
    std::vector<CUploadPacket> packets;
    packets.reserve(dataPackets + 2);

    CUploadPacket start = Packet(kPacketStart, 0);
    PutBigEndian(start.bytes, static_cast<uint32_t>(utf8Text.size()), 4);
    const Md5Digest digest = Md5Of(utf8Text);
    start.bytes.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    // Completes kUploadStartBytes: 3 head + 4 length + 16 digest + 13 signature = 36.
    start.bytes += kUploadSignature;
    packets.push_back(std::move(start));

    uint16_t sequence = 1;
    for (std::size_t offset = 0; offset < utf8Text.size(); offset += kUploadDataBytes, ++sequence) {
        // Slices are cut by bytes, so a multi-byte character may span two packets; substr shortens
        // the last slice.
        const std::string_view content = utf8Text.substr(offset, kUploadDataBytes);
        CUploadPacket data = Packet(kPacketData, sequence);
        PutBigEndian(data.bytes, static_cast<uint32_t>(content.size()), 2);
        data.bytes += content;
        packets.push_back(std::move(data));
    }

    // The loop leaves sequence one past the last data packet, or at 1 for an empty text.
    CUploadPacket end = Packet(kPacketEnd, sequence);
    PutBigEndian(end.bytes, 0, 2);
    packets.push_back(std::move(end));
    return packets;
}

}  // namespace velmora::client
