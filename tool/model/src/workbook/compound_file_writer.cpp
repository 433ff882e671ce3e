/*
 * Builds a compound file around a single stream. BuildCompoundFile first lets PlanLayout fix the
 * sector number of each part; Header, PutFat and PutDifat then write links from those numbers,
 * while the parts are appended one after another. Nothing checks where a part really lands, so the
 * order and size of the appends have to match Layout.
 */
#include <algorithm>

#include "workbook/compound_file.h"
#include "workbook/compound_file_layout.h"
#include "workbook/little_endian.h"

namespace velmora::tool::workbook {
namespace {

using namespace cfb;

constexpr size_t kSectorSize = size_t{1} << kSectorShiftV3;
constexpr uint32_t kIdsPerSector = kSectorSize / 4;
constexpr uint32_t kIdsPerDifatSector = kIdsPerSector - 1;

uint32_t CeilDiv(size_t value, size_t divisor) { return static_cast<uint32_t>((value + divisor - 1) / divisor); }

// Sectors in file order: the stream, one directory sector, the FAT, the DIFAT.
struct Layout {
    uint32_t streamSectors = 0;
    uint32_t directorySector = 0;
    uint32_t firstFatSector = 0;
    uint32_t fatSectors = 0;
    uint32_t firstDifatSector = 0;
    uint32_t difatSectors = 0;
    // The header is not counted, so this is also the id just past the last sector.
    uint32_t Total() const { return firstDifatSector + difatSectors; }
};

Layout PlanLayout(size_t streamBytes) {
    Layout layout;
    layout.streamSectors = CeilDiv(streamBytes, kSectorSize);
    layout.directorySector = layout.streamSectors;
    layout.firstFatSector = layout.directorySector + 1;
    // The FAT has to cover itself and the DIFAT: grow both until they fit.
    for (;;) {
        // Set again in each round before the test, so the returned start matches the final FAT
        // size.
        layout.firstDifatSector = layout.firstFatSector + layout.fatSectors;
        // The counts only grow from round to round until they settle. 127 stream sectors and the
        // directory need 128 entries, one FAT sector; that sector is itself the 129th, so the next
        // round asks for 2, and the 130 entries then still fit.
        const uint32_t fat = CeilDiv(layout.Total(), kIdsPerSector);
        const uint32_t difat = fat > kHeaderDifatEntries ? CeilDiv(fat - kHeaderDifatEntries, kIdsPerDifatSector) : 0;
        if (fat == layout.fatSectors && difat == layout.difatSectors) return layout;
        layout.fatSectors = fat;
        layout.difatSectors = difat;
    }
}

void PutEntryName(std::string& entry, std::string_view name) {
    // The entry is already zeroed, so writing the low bytes alone gives UTF-16 for an ASCII name,
    // closing zero included. The 64-byte field has room for 31 characters.
    for (size_t i = 0; i < name.size(); ++i) entry[kEntryName + 2 * i] = name[i];
    // Counted in bytes with the closing zero: "Root Entry" gives 22.
    entry[kEntryNameLength] = static_cast<char>(2 * (name.size() + 1));
}

std::string DirectoryEntry(std::string_view name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    std::string entry(kEntrySize, '\0');
    PatchLe32(entry, kEntryLeft, kNoEntry);
    PatchLe32(entry, kEntryRight, kNoEntry);
    PatchLe32(entry, kEntryChild, child);
    // An unused entry keeps its zeros apart from the three links.
    if (type == 0) return entry;
    PutEntryName(entry, name);
    entry[kEntryType] = static_cast<char>(type);
    entry[kEntryColor] = static_cast<char>(kColorBlack);
    PatchLe32(entry, kEntryStart, start);
    PatchLe32(entry, kEntrySize64, size);
    return entry;
}

std::string Header(const Layout& layout) {
    std::string header(kSectorSize, '\0');
    header.replace(0, kSignature.size(), kSignature);
    header[kMinorVersion] = 0x3E;
    header[kMajorVersion] = 3;
    header[kByteOrder] = static_cast<char>(0xFE);
    header[kByteOrder + 1] = static_cast<char>(0xFF);
    header[kSectorShift] = static_cast<char>(kSectorShiftV3);
    header[kMiniSectorShift] = static_cast<char>(kMiniSectorShiftAll);
    PatchLe32(header, kFatSectorCount, layout.fatSectors);
    PatchLe32(header, kFirstDirectorySector, layout.directorySector);
    PatchLe32(header, kMiniStreamCutoff, kMiniStreamCutoffSize);
    // No stream is placed in the mini stream, so there is no mini FAT to point to.
    PatchLe32(header, kFirstMiniFatSector, kEndOfChain);
    PatchLe32(header, kFirstDifatSector, layout.difatSectors ? layout.firstDifatSector : kEndOfChain);
    PatchLe32(header, kDifatSectorCount, layout.difatSectors);
    for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) {
        PatchLe32(header, kHeaderDifat + 4 * i, i < layout.fatSectors ? layout.firstFatSector + i : kFreeSector);
    }
    return header;
}

void PutFat(std::string& out, const Layout& layout) {
    const auto put = [&](uint32_t value) { PutLe32(out, value); };
    // Entry i describes sector i, so the order here follows Layout. With 8 stream sectors, entries
    // 0 to 6 hold 1 to 7, entries 7 and 8 end their chains, 9 marks the FAT and 10 to 127 are
    // free.
    for (uint32_t i = 0; i + 1 < layout.streamSectors; ++i) put(i + 1);
    put(kEndOfChain);  // last stream sector
    put(kEndOfChain);  // directory
    for (uint32_t i = 0; i < layout.fatSectors; ++i) put(kFatSector);
    for (uint32_t i = 0; i < layout.difatSectors; ++i) put(kDifatSector);
    for (uint32_t i = layout.Total(); i < layout.fatSectors * kIdsPerSector; ++i) put(kFreeSector);
}

// FAT sector ids beyond the header's 109, 127 to a sector, each sector naming the next.
void PutDifat(std::string& out, const Layout& layout) {
    // Runs on across the sectors. With 237 FAT sectors, 128 ids are left over: the first DIFAT
    // sector takes 127, the second takes one and 126 free markers.
    uint32_t fatIndex = kHeaderDifatEntries;
    for (uint32_t d = 0; d < layout.difatSectors; ++d) {
        for (uint32_t i = 0; i < kIdsPerDifatSector; ++i, ++fatIndex) {
            PutLe32(out, fatIndex < layout.fatSectors ? layout.firstFatSector + fatIndex : kFreeSector);
        }
        PutLe32(out, d + 1 < layout.difatSectors ? layout.firstDifatSector + d + 1 : kEndOfChain);
    }
}

}  // namespace

std::string BuildCompoundFile(std::string_view name, std::string_view stream) {
    // The directory records this padded length, so a reader that compares it with the cutoff looks
    // in the regular sectors.
    const size_t streamBytes = std::max<size_t>(stream.size(), kMiniStreamCutoffSize);
    const Layout layout = PlanLayout(streamBytes);
    std::string file = Header(layout);
    file.reserve((static_cast<size_t>(layout.Total()) + 1) * kSectorSize);
    file.append(stream);
    // Fills up to a sector boundary: 5000 bytes take 10 sectors, so 120 zeros follow.
    file.append(static_cast<size_t>(layout.streamSectors) * kSectorSize - stream.size(), '\0');
    // The root's child is entry 1, the stream. Its own start and size describe an empty mini
    // stream.
    file += DirectoryEntry("Root Entry", kTypeRoot, 1, kEndOfChain, 0);
    file += DirectoryEntry(name, kTypeStream, kNoEntry, 0, static_cast<uint32_t>(streamBytes));
    // Four entries of 128 bytes fill the directory's single sector; without these two the FAT
    // would not start on a sector boundary.
    file += DirectoryEntry({}, 0, kNoEntry, 0, 0);
    file += DirectoryEntry({}, 0, kNoEntry, 0, 0);
    PutFat(file, layout);
    PutDifat(file, layout);
    return file;
}

}  // namespace velmora::tool::workbook
