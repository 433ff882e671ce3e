/*
 * Copies one named stream out of a compound file held in memory, in steps that each need the one
 * before: the header gives the sector size, with which the FAT is gathered; the FAT links the
 * sectors of the directory; the directory gives the stream's start and size. Streams below the
 * cutoff are then collected from the mini stream, larger ones straight from regular sectors. The
 * first step that fails stores a message and returns false, which ends the read.
 * ReadCompoundStream makes a new reader for each call and hands that message on.
 */
#include <vector>

#include "workbook/compound_file.h"
#include "workbook/compound_file_layout.h"
#include "workbook/little_endian.h"

namespace velmora::tool::workbook {
namespace {

using namespace cfb;

// Asks for a chain up to its end marker; used for the directory and the mini FAT, which are read
// without a byte count.
constexpr size_t kNoLimit = static_cast<size_t>(-1);

// One pass over a compound file held in memory. Every field read from the
// file is checked against the bytes present before it is used.
class CCompoundFileReader {
public:
    // Only a view is kept, so the file's bytes have to outlive the reader.
    explicit CCompoundFileReader(std::string_view file) : m_file(file) {}

    bool Read(std::string_view name, std::string& stream) {
        uint32_t start = 0;
        uint64_t size = 0;
        if (!ReadHeader() || !ReadFat() || !ReadDirectory() || !FindStream(name, start, size)) return false;
        // The size is bounded before ReadChain rounds it up and reserves memory for it. This also
        // keeps a stream's size from being taken for kNoLimit.
        if (size > m_file.size()) return Damaged("stream size beyond the end of the file");
        return size < m_miniCutoff ? ReadMiniStream(start, size, stream) : ReadChain(start, size, stream);
    }

    const std::string& Error() const { return m_error; }

private:
    bool Fail(std::string text) {
        m_error = std::move(text);
        return false;
    }
    bool Damaged(const char* what) { return Fail(std::string("The workbook file is damaged: ") + what + "."); }

    bool ReadHeader() {
        // The header fields read by this class all end within 512 bytes, so their fixed offsets
        // need no further size checks.
        if (m_file.size() < 512 || m_file.substr(0, kSignature.size()) != kSignature) {
            return Fail("The file is not an Excel 97-2003 workbook.");
        }
        const uint16_t major = Le16(&m_file[kMajorVersion]);
        m_shift = Le16(&m_file[kSectorShift]);
        if (!((major == 3 && m_shift == kSectorShiftV3) || (major == 4 && m_shift == kSectorShiftV4)) ||
            Le16(&m_file[kMiniSectorShift]) != kMiniSectorShiftAll) {
            return Fail("The workbook's compound file version is not supported.");
        }
        m_sectorSize = size_t{1} << m_shift;
        if (m_file.size() <= m_sectorSize) return Damaged("no sectors after the header");
        // The header takes up one whole sector and is not counted, while a short last sector
        // counts as one: 1300 bytes with 512-byte sectors give (788 + 511) / 512 = 2.
        m_sectorCount = (m_file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        m_major = major;
        m_miniCutoff = Le32(&m_file[kMiniStreamCutoff]);
        return true;
    }

    // A sector's bytes; the last sector of a file may be short.
    std::string_view Sector(uint32_t id) const {
        // Id 0 is the sector right after the header, so with 512-byte sectors id 2 starts at byte
        // 1536. Callers check the id against m_sectorCount first, as substr throws when the start
        // lies beyond the file.
        return m_file.substr((static_cast<size_t>(id) + 1) * m_sectorSize, m_sectorSize);
    }

    // The FAT sector ids come from the header's 109 entries and then the DIFAT chain.
    bool ReadFat() {
        const uint32_t fatCount = Le32(&m_file[kFatSectorCount]);
        // Checked before the count is used to reserve memory.
        if (fatCount > m_sectorCount) return Damaged("more FAT sectors than the file holds");
        std::vector<uint32_t> fatSectors;
        fatSectors.reserve(fatCount);
        for (uint32_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i) {
            fatSectors.push_back(Le32(&m_file[kHeaderDifat + 4 * i]));
        }
        // The last id in a DIFAT sector links to the next one, which leaves 127 FAT sector ids in
        // 512 bytes.
        const size_t perDifatSector = m_sectorSize / 4 - 1;
        std::vector<bool> seen(m_sectorCount);
        uint32_t next = Le32(&m_file[kFirstDifatSector]);
        // Not entered when the header's entries were enough. With 200 FAT sectors of 512 bytes,
        // the header gives 109 and the first DIFAT sector the other 91.
        while (fatSectors.size() < fatCount) {
            if (next >= m_sectorCount) return Damaged("DIFAT sector beyond the end of the file");
            if (seen[next]) return Damaged("loop in the DIFAT chain");
            seen[next] = true;
            const std::string_view sector = Sector(next);
            if (sector.size() < m_sectorSize) return Damaged("DIFAT sector cut short");
            for (size_t i = 0; i < perDifatSector && fatSectors.size() < fatCount; ++i) {
                fatSectors.push_back(Le32(&sector[4 * i]));
            }
            next = Le32(&sector[4 * perDifatSector]);
        }
        // The FAT sectors are joined in list order, so that m_fat[id] names the sector that
        // follows sector id.
        m_fat.reserve(fatSectors.size() * (m_sectorSize / 4));
        for (const uint32_t id : fatSectors) {
            if (id >= m_sectorCount) return Damaged("FAT sector beyond the end of the file");
            const std::string_view sector = Sector(id);
            for (size_t at = 0; at + 4 <= sector.size(); at += 4) m_fat.push_back(Le32(&sector[at]));
        }
        return true;
    }

    // Ids of up to `wanted` links of a chain through `table`, whose entries
    // must stay below `limit`. A loop or a link outside the table is an error.
    bool FollowChain(uint32_t start, const std::vector<uint32_t>& table, size_t limit, size_t wanted,
                     std::vector<uint32_t>& chain) {
        std::vector<bool> seen(table.size());
        // Stops once `wanted` links are found, so the rest of a longer chain is not checked.
        for (uint32_t id = start; id != kEndOfChain && chain.size() < wanted; id = table[id]) {
            // Both bounds are needed, as a table can have more entries than there are sectors: the
            // first keeps table[id] in range, the second keeps the caller's copy inside its data.
            if (id >= table.size() || id >= limit) return Damaged("sector number beyond the end of the file");
            if (seen[id]) return Damaged("loop in a sector chain");
            seen[id] = true;
            chain.push_back(id);
        }
        // A chain that ends too early returns false without a message. The callers notice the
        // empty m_error and add their own wording.
        return chain.size() >= wanted || wanted == kNoLimit;
    }

    // `size` bytes of a chain of regular sectors; kNoLimit reads the whole chain.
    bool ReadChain(uint32_t start, uint64_t size, std::string& out) {
        // Rounded up to whole sectors: 5000 bytes need 10 sectors of 512.
        const size_t wanted = size == kNoLimit ? kNoLimit : (size + m_sectorSize - 1) / m_sectorSize;
        std::vector<uint32_t> chain;
        if (!FollowChain(start, m_fat, m_sectorCount, wanted, chain)) {
            return m_error.empty() ? Damaged("sector chain shorter than its stream") : false;
        }
        out.clear();
        out.reserve(chain.size() * m_sectorSize);
        for (const uint32_t id : chain) out.append(Sector(id));
        if (size == kNoLimit) return true;
        // The file's last sector may be short, so enough links do not yet mean enough bytes.
        if (out.size() < size) return Damaged("stream cut short");
        out.resize(size);
        return true;
    }

    bool ReadDirectory() {
        if (!ReadChain(Le32(&m_file[kFirstDirectorySector]), kNoLimit, m_directory)) return false;
        // Drops a partial entry at the end, so that Entry gives 128 readable bytes for an index
        // below EntryCount.
        m_directory.resize(m_directory.size() / kEntrySize * kEntrySize);
        // FindStream and ReadMiniStream both take entry 0 to be the root.
        if (m_directory.empty() || static_cast<uint8_t>(m_directory[kEntryType]) != kTypeRoot) {
            return Damaged("no root entry");
        }
        return true;
    }

    uint32_t EntryCount() const { return static_cast<uint32_t>(m_directory.size() / kEntrySize); }
    const char* Entry(uint32_t index) const { return &m_directory[static_cast<size_t>(index) * kEntrySize]; }

    uint64_t EntryStreamSize(const char* entry) const {
        // Version 3 files may leave junk in the high half.
        return m_major == 3 ? Le32(entry + kEntrySize64) : Le64(entry + kEntrySize64);
    }

    static bool NameEquals(const char* entry, std::string_view name) {
        const uint16_t bytes = Le16(entry + kEntryNameLength);
        // The stored length is in bytes and counts the closing zero, so an 8-letter name has 18.
        // The 64-byte bound keeps the loop inside the name field.
        if (bytes != 2 * (name.size() + 1) || bytes > kEntryNameBytes) return false;
        for (size_t i = 0; i < name.size(); ++i) {
            const uint16_t unit = Le16(entry + kEntryName + 2 * i);
            const auto upper = [](uint16_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
            if (upper(unit) != upper(static_cast<unsigned char>(name[i]))) return false;
        }
        return true;
    }

    // Walks the root's children (a tree through left, right and child links).
    bool FindStream(std::string_view name, uint32_t& start, uint64_t& size) {
        std::vector<bool> seen(EntryCount());
        // Both sides of a node are visited, so the search does not depend on the entries being
        // sorted. Only the root's child link is followed, so a stream inside a nested storage is
        // not found.
        std::vector<uint32_t> pending{Le32(Entry(0) + kEntryChild)};
        while (!pending.empty()) {
            const uint32_t index = pending.back();
            pending.pop_back();
            if (index == kNoEntry) continue;
            if (index >= EntryCount()) return Damaged("directory link beyond the directory");
            // No entry is handled twice, which makes the walk end even if links form a ring. Two
            // links to the same entry are refused as well.
            if (seen[index]) return Damaged("loop in the directory");
            seen[index] = true;
            const char* entry = Entry(index);
            if (static_cast<uint8_t>(entry[kEntryType]) == kTypeStream && NameEquals(entry, name)) {
                start = Le32(entry + kEntryStart);
                size = EntryStreamSize(entry);
                return true;
            }
            pending.push_back(Le32(entry + kEntryLeft));
            pending.push_back(Le32(entry + kEntryRight));
        }
        return Fail("The file holds no workbook stream.");
    }

    bool ReadMiniStream(uint32_t start, uint64_t size, std::string& out) {
        // The root entry's own stream is the container that holds the 64-byte mini sectors. It is
        // a regular chain, while the mini FAT links the mini sectors inside it.
        const uint64_t containerSize = EntryStreamSize(Entry(0));
        if (containerSize > m_file.size()) return Damaged("mini stream size beyond the end of the file");
        std::string container;
        std::string miniFatBytes;
        if (!ReadChain(Le32(Entry(0) + kEntryStart), containerSize, container) ||
            !ReadChain(Le32(&m_file[kFirstMiniFatSector]), kNoLimit, miniFatBytes)) {
            return false;
        }
        std::vector<uint32_t> miniFat(miniFatBytes.size() / 4);
        for (size_t i = 0; i < miniFat.size(); ++i) miniFat[i] = Le32(&miniFatBytes[4 * i]);
        const size_t miniSize = size_t{1} << kMiniSectorShiftAll;
        std::vector<uint32_t> chain;
        if (!FollowChain(start, miniFat, container.size() / miniSize, (size + miniSize - 1) / miniSize, chain)) {
            return m_error.empty() ? Damaged("mini sector chain shorter than its stream") : false;
        }
        out.clear();
        out.reserve(chain.size() * miniSize);
        for (const uint32_t id : chain) out.append(container, static_cast<size_t>(id) * miniSize, miniSize);
        // The limit given to FollowChain counts whole mini sectors only, so each append added 64
        // bytes and this can only shorten: a 100-byte stream takes 2 mini sectors, 128 bytes, and
        // is cut to 100.
        out.resize(size);
        return true;
    }

    std::string_view m_file;
    uint16_t m_major = 0;
    uint32_t m_shift = 0;
    size_t m_sectorSize = 0;
    size_t m_sectorCount = 0;
    uint32_t m_miniCutoff = 0;
    std::vector<uint32_t> m_fat;
    std::string m_directory;
    std::string m_error;
};

}  // namespace

bool ReadCompoundStream(std::string_view file, std::string_view name, std::string& stream, std::string& error) {
    CCompoundFileReader reader(file);
    if (reader.Read(name, stream)) return true;
    // By now `stream` may already have been changed, for instance when its chain proved too short
    // in bytes.
    error = reader.Error();
    return false;
}

}  // namespace velmora::tool::workbook
