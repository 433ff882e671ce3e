/*
 * Gives the compound file reader and writer one shared set of numbers: the signature, the markers
 * used in sector tables, the byte offsets of fields within the header and within a directory
 * entry, and the values that both sides expect in some of those fields.
 */
#pragma once
// Header fields, sector markers and directory entry fields of a compound file.
#include <cstdint>
#include <string_view>

namespace velmora::tool::workbook::cfb {

inline constexpr std::string_view kSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

inline constexpr uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr uint32_t kDifatSector = 0xFFFFFFFC;
// Same value as kFreeSector, but used in directory links, which hold entry indexes and not sector
// ids.
inline constexpr uint32_t kNoEntry = 0xFFFFFFFF;

// Header offsets.
inline constexpr size_t kMinorVersion = 0x18;
inline constexpr size_t kMajorVersion = 0x1A;
inline constexpr size_t kByteOrder = 0x1C;
inline constexpr size_t kSectorShift = 0x1E;
inline constexpr size_t kMiniSectorShift = 0x20;
inline constexpr size_t kFatSectorCount = 0x2C;
inline constexpr size_t kFirstDirectorySector = 0x30;
inline constexpr size_t kMiniStreamCutoff = 0x38;
inline constexpr size_t kFirstMiniFatSector = 0x3C;
inline constexpr size_t kFirstDifatSector = 0x44;
inline constexpr size_t kDifatSectorCount = 0x48;
inline constexpr size_t kHeaderDifat = 0x4C;
// 109 ids of 4 bytes starting at 0x4C end exactly at byte 512, so the list fills the rest of a
// 512-byte header.
inline constexpr uint32_t kHeaderDifatEntries = 109;

// Sizes are stored as powers of two: 9 gives 512-byte sectors, 12 gives 4096 and 6 gives 64-byte
// mini sectors.
inline constexpr uint32_t kSectorShiftV3 = 9;
inline constexpr uint32_t kSectorShiftV4 = 12;
inline constexpr uint32_t kMiniSectorShiftAll = 6;
inline constexpr uint32_t kMiniStreamCutoffSize = 4096;

// Directory entries.
inline constexpr size_t kEntrySize = 128;
inline constexpr size_t kEntryName = 0x00;
inline constexpr size_t kEntryNameBytes = 64;
inline constexpr size_t kEntryNameLength = 0x40;
inline constexpr size_t kEntryType = 0x42;
inline constexpr size_t kEntryColor = 0x43;
inline constexpr size_t kEntryLeft = 0x44;
inline constexpr size_t kEntryRight = 0x48;
inline constexpr size_t kEntryChild = 0x4C;
inline constexpr size_t kEntryStart = 0x74;
inline constexpr size_t kEntrySize64 = 0x78;

inline constexpr uint8_t kTypeStream = 2;
inline constexpr uint8_t kTypeRoot = 5;
inline constexpr uint8_t kColorBlack = 1;

}  // namespace velmora::tool::workbook::cfb
