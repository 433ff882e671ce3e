/*
 * Checks the building blocks of an upload one by one and without a network: the MD5 digest, the
 * bytes of the start, data and end packets, the decoding of acknowledgements and the firmware
 * rules. The packet tests read fields at fixed offsets, so they pin down the format a gateway
 * receives. Numbers in the packets have their high byte first.
 */
#include "upload/upload_packets.h"

#include <gtest/gtest.h>

#include "upload/firmware_gate.h"
#include "upload/md5_digest.h"
#include "upload/upload_ack.h"

namespace velmora::client {
namespace {

// Writes the high half of each byte first, so 0xd4 becomes "d4", the lower-case form of the
// expected digests.
std::string Hex(const Md5Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) text += {kDigits[byte >> 4], kDigits[byte & 0x0F]};
    return text;
}

TEST(Md5Digest, MatchesTheReferenceSuite) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(Hex(Md5Of(text)), digest) << text;
    CMd5Context context;
    // Feeding "a" and then "bc" must give the digest of "abc": the split between updates leaves no
    // trace.
    context.Update("a");
    context.Update("bc");
    EXPECT_EQ(Hex(context.Final()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hex(context.Final()), "d41d8cd98f00b204e9800998ecf8427e") << "starts over";
}

TEST(UploadPackets, SplitTheTextIntoDataPacketsOfAtMost1018Bytes) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> dataSizes;
    };
    // Only data packets are listed; start and end account for the 2 added below. 1019 bytes spill
    // a single byte into a second packet, while 2036 fill two exactly and must not add an empty
    // third.
    const Case cases[] = {{0, {}}, {1, {1}}, {1018, {1018}}, {1019, {1018, 1}}, {2036, {1018, 1018}}};
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        // 1018 is not a multiple of 26, so the second packet begins with "e" instead of "a", and
        // packets joined in the wrong order would not match the text.
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
        const std::vector<CUploadPacket> packets = BuildUploadPackets(text);
        ASSERT_EQ(packets.size(), c.dataSizes.size() + 2) << c.length;
        std::string joined;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            const std::string& bytes = packets[i].bytes;
            EXPECT_EQ(packets[i].sequence, i);
            // The casts to uint8_t keep bytes above 0x7F from becoming negative where char is
            // signed, which would spoil the combined number.
            EXPECT_EQ(static_cast<uint8_t>(bytes[1]) << 8 | static_cast<uint8_t>(bytes[2]), static_cast<int>(i));
            if (i == 0 || i + 1 == packets.size()) continue;
            // A full packet carries 03 FA here: 3 * 256 + 250 = 1018.
            const std::size_t count = static_cast<uint8_t>(bytes[3]) << 8 | static_cast<uint8_t>(bytes[4]);
            EXPECT_EQ(count, c.dataSizes[i - 1]);
            EXPECT_EQ(bytes.size(), kUploadHeadBytes + count);
            joined += bytes.substr(kUploadHeadBytes);
        }
        EXPECT_EQ(joined, text);
        // The end packet has its own sequence and a data length of 0. For 2036 bytes it is the
        // fourth packet, 03 00 03 00 00.
        EXPECT_EQ(packets.back().bytes, std::string("\x03", 1) + static_cast<char>((packets.size() - 1) >> 8) +
                                            static_cast<char>((packets.size() - 1) & 0xFF) + std::string(2, '\0'));
    }
}

TEST(UploadPackets, StartPacketCarriesLengthDigestAndSignature) {
    const std::string text(300, 'q');
    const std::string start = BuildUploadPackets(text).front().bytes;
    ASSERT_EQ(start.size(), kUploadStartBytes);
    // After the kind and sequence 0 come four bytes of length: 300 is 00 00 01 2C. The digest
    // follows at offset 7 and the signature at 23, running to the end of the packet without a
    // terminator.
    EXPECT_EQ(start.substr(0, 7), std::string("\x01\x00\x00\x00\x00\x01\x2C", 7));
    const Md5Digest digest = Md5Of(text);
    EXPECT_EQ(start.substr(7, 16), std::string(reinterpret_cast<const char*>(digest.data()), 16));
    EXPECT_EQ(start.substr(23), "Quillbrookvan");
}

TEST(UploadAck, OnlyFourBytesOrMoreWithAPacketKindAndTheMark) {
    struct Case {
        std::string bytes;
        bool ack;
    };
    // The mark 0x06 must be the fourth byte and the kind must lie between 1 and 3; bytes after the
    // fourth are ignored.
    const Case cases[] = {
        {std::string("\x01\x00\x00\x06", 4), true},      {std::string("\x03\x12\x34\x06xyz", 7), true},
        {std::string("\x02\x00\x01", 3), false},         {std::string("\x02\x00\x01\x05", 4), false},
        {std::string("\x00\x00\x00\x06", 4), false},     {std::string("\x04\x00\x00\x06", 4), false},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUploadAck(c.bytes).has_value(), c.ack);
    // The decoded value is the kind, 3; the sequence 0x1234 is not part of it.
    EXPECT_EQ(DecodeUploadAck(std::string("\x03\x12\x34\x06", 4)), 3);
}

TEST(FirmwareGate, TagLimitByVersionAndOwnFirmwareByName) {
    // "Harrier" decides even when "Kestrel" is present too. Matching depends on letter case, and a
    // version that is not recognised gets 2048, the highest limit in this table, not the lowest.
    const std::pair<const char*, int> limits[] = {
        {"V2 Harrier", 2048}, {"Kestrel Harrier", 2048}, {"Kestrel", 512}, {"Unicode build", 1024},
        {"kestrel", 2048},    {"", 2048},
    };
    for (const auto& [version, limit] : limits) EXPECT_EQ(TagLimitOfVersion(version), limit) << version;
    EXPECT_TRUE(IsOwnFirmware("Velmora"));
    // The name may stand anywhere in the text, but its letter case has to match.
    EXPECT_TRUE(IsOwnFirmware("X Merlin-MultiDev 3"));
    EXPECT_FALSE(IsOwnFirmware("velmora"));
    EXPECT_FALSE(IsOwnFirmware(""));
}

}  // namespace
}  // namespace velmora::client
