// Damaged, lying and encrypted workbook files: each load fails with a message
// and leaves no worksheets (run under AddressSanitizer in the test build).
#include <unistd.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>

#include <gtest/gtest.h>

#include "biff_builder.h"
#include "workbook/biff_records.h"
#include "workbook/little_endian.h"
#include "workbook/workbook.h"

namespace velmora::tool {
namespace {

using namespace testing;
namespace biff = workbook::biff;

constexpr size_t kSector = 512;
// The header fills the first 512 bytes, so sector 0 starts at 512 and sector 9 at 5120.
size_t SectorOffset(uint32_t id) { return (id + 1) * kSector; }

// The bytes with 32-bit fields replaced: (offset, value) pairs.
std::string Patched(std::string bytes, std::initializer_list<std::pair<size_t, uint32_t>> fields) {
    // Each patch overwrites four bytes in place and keeps the length, so all other offsets stay
    // valid for the next pair.
    for (const auto& [offset, value] : fields) workbook::PatchLe32(bytes, offset, value);
    return bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Our writer's file of a few cells: stream sectors 0-7, directory 8, FAT 9.
constexpr uint32_t kDirectorySector = 8;
// Both sector numbers depend on the layout our writer chooses. If that changes, the patches below
// hit other bytes and the cases test something else.
constexpr uint32_t kFatSector = 9;
// The records come to only 79 bytes, but the stream fills eight sectors. That is 4096 bytes, the
// size from which the format keeps a stream in ordinary sectors instead of the mini stream.
std::string SmallFile() {
    CBiffBuilder builder;
    builder.Sheet("S", Record(biff::kNumber, CellStart(0, 0) + F64(1)));
    return CompoundFileOf(builder.Stream());
}
// FAT entries take 4 bytes each, so the entry of sector 3 lies at 5120 + 12 = 5132.
size_t FatEntry(uint32_t sector) { return SectorOffset(kFatSector) + 4 * sector; }
// Directory entries take 128 bytes each. Entry 0 is the root and entry 1 the workbook stream,
// which starts at 4608 + 128 = 4736.
size_t DirectoryEntry(uint32_t index) { return SectorOffset(kDirectorySector) + 128 * index; }

// More than 236 sectors, so a FAT count that needs two DIFAT sectors still fits the file.
std::string LargeFile() {
    // Each NUMBER record takes 18 bytes, so 10000 rows give 180000 bytes, or about 352 sectors.
    // The header lists 109 FAT sectors and each DIFAT sector 127 more, which is where 236 comes
    // from.
    std::string cells;
    for (uint16_t row = 0; row < 10000; ++row) cells += Record(biff::kNumber, CellStart(row, 0) + F64(row));
    CBiffBuilder builder;
    builder.Sheet("S", cells);
    return CompoundFileOf(builder.Stream());
}

// The xlwt fixture with its workbook in the mini stream: FAT 0, directory 1, mini FAT 2.
std::string MiniStreamFile() {
    // The fixture was not made by our writer, so its sector numbers differ from those of
    // SmallFile. A missing fixture shows up as a failure in TheUndamagedBasesLoad.
    return ReadFile(std::filesystem::path(VELMORA_SOURCE_DIR) / "tool/model/tests/workbook/fixtures/xlwt_mini_stream.xls");
}

// Callers that cut or patch the stream need it before it is wrapped; the others use SheetFile.
std::string SheetStream(const std::string& globals, const std::string& cells) {
    CBiffBuilder builder;
    builder.Global(globals).Sheet("S", cells);
    return builder.Stream();
}

std::string SheetFile(const std::string& globals, const std::string& cells) {
    return CompoundFileOf(SheetStream(globals, cells));
}

// The body starts with two 32-bit counts, and the second is the number of strings in the table.
// The cases make that number, or a length inside a string, larger than the bytes that follow.
std::string SstWith(const std::string& body) { return Record(biff::kSst, body); }

// Two sheets at one offset, or one sheet at a patched offset.
std::string SheetAt(uint32_t offset) {
    CBiffBuilder builder;
    builder.Sheet("S", {});
    std::string stream = builder.Stream();
    // The stream must be built first, because SheetOffsetField knows only the positions of the
    // last Stream call. Offset 0 makes the sheet point at the globals' own BOF.
    workbook::PatchLe32(stream, builder.SheetOffsetField(0), offset);
    return CompoundFileOf(stream);
}

std::string SameOffsetTwice() {
    CBiffBuilder builder;
    builder.Sheet("A", {}).Sheet("B", {});
    std::string stream = builder.Stream();
    // Sheet B gets the offset already written for sheet A, so both entries lead to the same valid
    // BOF and only the overlap is wrong.
    workbook::PatchLe32(stream, builder.SheetOffsetField(1), workbook::Le32(&stream[builder.SheetOffsetField(0)]));
    return CompoundFileOf(stream);
}

// The bytes come from a function, so a file is built when its case runs and not while the table is
// initialized at program start.
struct HostileCase {
    const char* label;
    std::function<std::string()> bytes;
    const char* message;  // part of the error text
};

// Each case breaks one thing in a file that otherwise loads, and expects the message of the check
// that should catch it. Cutting at 2500 bytes loses the FAT at 5120, hence a FAT message for a cut
// stream. Setting the FAT entry of sector 3 to 1 makes the chain 0, 1, 2, 3, 1, while the end mark
// there leaves four sectors of eight. A FAT count of 200 needs one DIFAT sector; 300 needs a
// second, so the reader must follow the link in sector 5 that leads back to itself.
const HostileCase kCases[] = {
    // The compound file.
    {"empty file", [] { return std::string(); }, "not an Excel 97-2003 workbook"},
    {"text file", [] { return std::string(600, 'x'); }, "not an Excel 97-2003 workbook"},
    {"cut inside the header", [] { return SmallFile().substr(0, 300); }, "not an Excel 97-2003 workbook"},
    {"header alone", [] { return SmallFile().substr(0, 512); }, "no sectors after the header"},
    {"cut inside the stream", [] { return SmallFile().substr(0, 2500); }, "FAT sector beyond the end of the file"},
    {"version 4 with small sectors", [] { return Patched(SmallFile(), {{0x1A, 0xFFFE0004}}); }, "version is not supported"},
    {"FAT count huge", [] { return Patched(SmallFile(), {{0x2C, 0xFFFFFFFF}}); }, "more FAT sectors than the file holds"},
    {"FAT sector beyond the file", [] { return Patched(SmallFile(), {{0x4C, 5000}}); }, "FAT sector beyond the end"},
    {"DIFAT sector beyond the file",
     [] { return Patched(LargeFile(), {{0x2C, 200}, {0x44, 0x7FFFFFF0}}); }, "DIFAT sector beyond the end"},
    {"DIFAT chain loop",
     [] { return Patched(LargeFile(), {{0x2C, 300}, {0x44, 5}, {SectorOffset(5) + 508, 5}}); },
     "loop in the DIFAT chain"},
    {"cyclic FAT", [] { return Patched(SmallFile(), {{FatEntry(3), 1}}); }, "loop in a sector chain"},
    {"directory chained to itself", [] { return Patched(SmallFile(), {{FatEntry(kDirectorySector), kDirectorySector}}); },
     "loop in a sector chain"},
    {"chain into a reserved number", [] { return Patched(SmallFile(), {{FatEntry(2), 0xFFFFFFFD}}); },
     "sector number beyond the end of the file"},
    {"chain shorter than the stream", [] { return Patched(SmallFile(), {{FatEntry(3), 0xFFFFFFFE}}); },
     "chain shorter than its stream"},
    {"directory beyond the file", [] { return Patched(SmallFile(), {{0x30, 0x7FFFFFFF}}); },
     "sector number beyond the end of the file"},
    {"stream start beyond the file", [] { return Patched(SmallFile(), {{DirectoryEntry(1) + 0x74, 0x00FFFFFF}}); },
     "sector number beyond the end of the file"},
    {"stream size beyond the file", [] { return Patched(SmallFile(), {{DirectoryEntry(1) + 0x78, 0xFFFFFF00}}); },
     "stream size beyond the end of the file"},
    {"directory loop",
     [] { return Patched(SmallFile(), {{DirectoryEntry(0) + 0x4C, 2}, {DirectoryEntry(2) + 0x44, 2}}); },
     "loop in the directory"},
    {"no workbook stream", [] { return Patched(SmallFile(), {{DirectoryEntry(1), 0x00580057}}); }, "no workbook stream"},
    {"cyclic mini FAT", [] { return Patched(MiniStreamFile(), {{SectorOffset(2) + 4 * 3, 1}}); }, "loop in a sector chain"},
    {"mini sector beyond the mini stream", [] { return Patched(MiniStreamFile(), {{SectorOffset(1) + 128 + 0x74, 1000}}); },
     "sector number beyond the end of the file"},
    {"mini stream size huge", [] { return Patched(MiniStreamFile(), {{SectorOffset(1) + 0x78, 0xFFFFFFF0}}); },
     "mini stream size beyond the end of the file"},
    // The workbook stream.
    {"encrypted", [] { return SheetFile(Record(biff::kFilePass, U16(1) + std::string(52, '\x5A')), {}); },
     "encrypted"},
    {"BIFF5 stream",
     [] {
         std::string stream = SheetStream({}, {});
         // Offset 4 is the version field, just after the BOF record's header. The patch is stored
         // as 00 05 05 00, so the version becomes 0x0500 and the type behind it is written as 5.
         workbook::PatchLe32(stream, 4, 0x00050500);
         return CompoundFileOf(stream);
     },
     "BIFF8"},
    {"SST count larger than its strings", [] { return SheetFile(SstWith(U32(2) + U32(1000000) + UnicodeString(u"a", false)), {}); },
     "shared string table shorter than its count"},
    {"SST string longer than its bytes", [] { return SheetFile(SstWith(U32(1) + U32(1) + U16(60000) + U8(0) + "abc"), {}); },
     "shared string table shorter than its count"},
    {"SST rich runs beyond the bytes",
     [] { return SheetFile(SstWith(U32(1) + U32(1) + U16(1) + U8(biff::kStringRich) + U16(0xFFFF) + "a"), {}); },
     "shared string table shorter than its count"},
    {"SST phonetic size beyond the bytes",
     [] { return SheetFile(SstWith(U32(1) + U32(1) + U16(1) + U8(biff::kStringExtended) + U32(0xFFFFFFFF) + "a"), {}); },
     "shared string table shorter than its count"},
    {"SST index beyond the table",
     [] {
         // The table holds one string, so index 0 is the only valid one and index 1 is the first
         // beyond it.
         return SheetFile(SstWith(U32(1) + U32(1) + UnicodeString(u"a", false)),
                          Record(biff::kLabelSst, CellStart(0, 0) + U32(1)));
     },
     "shared string index beyond the table"},
    {"sheet beyond the stream", [] { return SheetAt(0x7FFFFFFF); }, "worksheet beyond the end of the stream"},
    {"sheet offset at the globals", [] { return SheetAt(0); }, "no worksheet where the workbook places one"},
    {"two sheets at one offset", SameOffsetTwice, "worksheets overlap"},
    {"record longer than the stream",
     [] { return CompoundFileOf(SheetStream({}, {}).substr(0, 20) + U16(biff::kSst) + U16(8000) + "abc"); },
     "the workbook part has no end"},
    {"sheet without its end",
     [] {
         const std::string stream = SheetStream({}, {});
         // The last 4 bytes are the sheet's EOF record, which is a header without data.
         return CompoundFileOf(stream.substr(0, stream.size() - 4));
     },
     "worksheet has no end"},
    {"cell beyond column 255", [] { return SheetFile({}, Record(biff::kNumber, CellStart(0, 256) + F64(1))); },
     "cell beyond column 255"},
    {"MULRK past column 255",
     [] {
         // CellStart already supplies the first cell's XF, so each round adds a value and the XF
         // of the next cell. The XF left over at the end is cut off and the last column takes its
         // place: 250 + 10 - 1 = 259. Columns 250 to 255 would be fine; 256 is the first one too
         // far.
         std::string list = CellStart(0, 250);
         for (int i = 0; i < 10; ++i) list += U32(2) + U16(0);
         return SheetFile({}, Record(biff::kMulRk, list.substr(0, list.size() - 2) + U16(259)));
     },
     "cell beyond column 255"},
    {"NUMBER too short", [] { return SheetFile({}, Record(biff::kNumber, CellStart(0, 0) + U16(0))); },
     "cell record too short"},
    {"LABEL count beyond its bytes", [] { return SheetFile({}, Record(biff::kLabel, CellStart(0, 0) + U16(40) + U8(0) + "ab")); },
     "cell text"},
    {"LABEL with a lone surrogate", [] { return SheetFile({}, Record(biff::kLabel, CellStart(0, 0) + UnicodeString(u"a\xD800", true))); },
     "cell text"},
};

class HostileFileTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("velmora-workbook-hostile-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(HostileFileTest, EachDamagedFileFailsWithAMessage) {
    for (const HostileCase& c : kCases) {
        const auto path = dir / "hostile.xls";
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before Load opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes();
        CWorkbook book;
        // The book starts with one worksheet, so the count of 0 below shows that a failed Load
        // removes what was there before.
        ASSERT_TRUE(book.New(1));
        EXPECT_FALSE(book.Load(path)) << c.label;
        // The label leads each failure text, because all cases share one test and one file name.
        EXPECT_NE(book.LastError().find(c.message), std::string::npos) << c.label << ": " << book.LastError();
        EXPECT_EQ(book.GetWorksheetCount(), 0) << c.label;
    }
}

TEST_F(HostileFileTest, TheUndamagedBasesLoad) {
    // If a base did not load by itself, the damaged cases could fail for a reason other than their
    // patch.
    for (const std::string& bytes : {SmallFile(), LargeFile(), MiniStreamFile()}) {
        const auto path = dir / "base.xls";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        CWorkbook book;
        EXPECT_TRUE(book.Load(path)) << book.LastError();
    }
}

}  // namespace
}  // namespace velmora::tool
