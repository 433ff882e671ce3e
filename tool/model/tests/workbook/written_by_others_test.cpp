// Workbooks from other writers: xlwt fixtures (fixtures/make_fixtures.py) and
// hand-made record sequences, each read by our reader and by xlrd.
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "biff_builder.h"
#include "cell_dump.h"
#include "common/language_table.h"
#include "common/outside_text.h"
#include "workbook/biff_records.h"
#include "workbook/workbook.h"

namespace velmora::tool {
namespace {

using namespace testing;
namespace biff = workbook::biff;

std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "tool/model/tests/workbook/fixtures" / name;
}

// The folder name carries the test's name beside the process id, so tests of this fixture do not
// share files. The test info is already set when the fixture is constructed, which lets a member
// initialiser use it.
class WrittenByOthersTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("velmora-workbook-others-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Leaves the book loaded, so that a caller can go on to check single cells. The comparison
    // with xlrd covers the cell contents as a whole; the cell types our reader reports are checked
    // in the tests themselves.
    void ExpectSameCellsAsXlrd(const std::filesystem::path& file, CWorkbook& book) {
        ASSERT_TRUE(book.Load(file)) << book.LastError();
        EXPECT_EQ(DumpCells(book), DumpWithXlrd(file, dir)) << file;
    }
};

TEST_F(WrittenByOthersTest, XlwtFixturesReadWithTheSameCellsAsXlrd) {
    for (const char* name : {"xlwt_cells.xls", "xlwt_shared_strings.xls", "xlwt_mini_stream.xls"}) {
        // A new book for each file, so no cell of the one before can take part in the comparison.
        CWorkbook book;
        ExpectSameCellsAsXlrd(Fixture(name), book);
    }
}

TEST_F(WrittenByOthersTest, XlwtCellTypes) {
    CWorkbook book;
    ASSERT_TRUE(book.Load(Fixture("xlwt_cells.xls"))) << book.LastError();
    ASSERT_EQ(book.GetWorksheetCount(), 2);
    CWorksheet& tags = *book.GetWorksheet(0);
    EXPECT_EQ(tags.Name(), "Tags");
    EXPECT_EQ(tags.GetRowCount(), 9);
    struct Case { int row; int column; CellType type; } cases[] = {
        {1, 0, CellType::Integer}, {4, 5, CellType::Double},  // 2^29 does not fit an RK integer
        {1, 1, CellType::String},  {3, 1, CellType::WString}, {5, 4, CellType::Integer},
        {5, 1, CellType::Double},  {6, 0, CellType::Formula}, {7, 2, CellType::Empty},
    };
    for (const Case& c : cases) EXPECT_EQ(tags.Cell(c.row, c.column)->Type(), c.type) << c.row << "," << c.column;
    int address = 0;
    EXPECT_TRUE(tags.Cell(2, 5)->GetInteger(address));
    EXPECT_EQ(address, 30002);
    EXPECT_EQ(book.GetWorksheet(1)->GetRowCount(), 301);
    EXPECT_EQ(book.GetWorksheet(1)->Name(), "Zweite Ü");
}

// Builds one sheet whose rows 0 to 8 each try a kind of record, wraps it in a compound file and
// checks it against xlrd first, then cell by cell. The second sheet shows that reading finds the
// next sheet's records after a long first one.
TEST_F(WrittenByOthersTest, HandMadeRecordsOfEveryCellKind) {
    // The SST: the first string's characters go on in a CONTINUE record, in 16 bits from there.
    const std::string sst = Record(biff::kSst, U32(3) + U32(2) + U16(7) + U8(0) + "ABC") +
                            Record(biff::kContinue, U8(1) + U16('D') + U16('E') + U16('F') + U16(0x6E29) +
                                                        UnicodeString(u"x", false));
    // An RK value keeps two flags in its lowest bits: 2 marks an integer in the upper 30 bits, 1 a
    // value to be divided by 100. So 123 is stored as 123 * 4 + 2, and -12345 with both flags
    // reads as -123.45. Without the integer flag the upper 30 bits are the top of a double whose
    // other bits are zero.
    const uint32_t rkInteger = (123u << 2) | 2;
    const uint32_t rkHundredths = (static_cast<uint32_t>(-12345) << 2) | 3;
    const uint32_t rkDouble = 0x3FF80000;  // 1.5
    const uint32_t rkDoubleHundredths = 0x40590000 | 1;  // 100 / 100
    std::string cells;
    // One record for four neighbouring cells: it starts at column 1, each further value has its
    // format index before it, and the closing 4 is the last column. The values therefore land in
    // columns 1 to 4.
    cells += Record(biff::kMulRk, CellStart(0, 1) + U32(rkInteger) + U16(0) + U32(rkHundredths) + U16(0) +
                                      U32(rkDouble) + U16(0) + U32(rkDoubleHundredths) + U16(4));
    cells += Record(biff::kRk, CellStart(1, 0) + U32((static_cast<uint32_t>(-7) << 2) | 2));
    cells += Record(biff::kNumber, CellStart(1, 1) + F64(-0.125));
    cells += Record(biff::kLabel, CellStart(2, 0) + UnicodeString(u"Pumpe S\u00fcd", false));
    cells += Record(biff::kLabel, CellStart(2, 1) + UnicodeString(u"\u6E29\u5EA6", true));
    // After the text come a count of one formatting run and that run's two fields. The reader has
    // to step over them and keep the text alone.
    cells += Record(biff::kRString, CellStart(2, 2) + UnicodeString(u"rich", false) + U16(1) + U16(0) + U16(0));
    // These cells hold an index into the SST instead of a text. Indexes 0, 1 and 0 make the three
    // uses of two different strings that the table's head announces.
    cells += Record(biff::kLabelSst, CellStart(3, 0) + U32(0));
    cells += Record(biff::kLabelSst, CellStart(3, 1) + U32(1));
    cells += Record(biff::kLabelSst, CellStart(3, 2) + U32(0));
    const std::string formulaTail = U16(0) + U32(0) + U16(0);  // flags, cache, empty expression
    cells += Record(biff::kFormula, CellStart(4, 0) + F64(41.5) + formulaTail);
    // 0xFFFF in the last two bytes of the result says it is not a double; the first byte then
    // gives its kind, here 0 for text. The text itself follows in a STRING record, split after
    // "he", and the CONTINUE record begins with a new width flag before "llo".
    cells += Record(biff::kFormula, CellStart(4, 1) + U8(0) + std::string(5, '\0') + U16(0xFFFF) + formulaTail);
    cells += Record(biff::kString, U16(5) + U8(0) + "he") + Record(biff::kContinue, U8(0) + "llo");
    // Kind 1 is a boolean with its value in the third byte, so this true reads as the number 1.
    cells += Record(biff::kFormula, CellStart(4, 2) + U8(1) + U8(0) + U8(1) + std::string(3, '\0') + U16(0xFFFF) +
                                        formulaTail);
    // Kind 2 is an error, with its code in the third byte. The cell stays a Formula but holds no
    // number.
    cells += Record(biff::kFormula, CellStart(4, 3) + U8(2) + U8(0) + U8(7) + std::string(3, '\0') + U16(0xFFFF) +
                                        formulaTail);
    // The last byte tells a boolean (0) from an error code (1). The first cell reads as the
    // integer 1, the second as Empty.
    cells += Record(biff::kBoolErr, CellStart(5, 0) + U8(1) + U8(0));
    cells += Record(biff::kBoolErr, CellStart(5, 1) + U8(0x07) + U8(1));
    cells += Record(biff::kBlank, CellStart(6, 0));
    // Covers columns 2 to 4 of row 7: a format index for each and the last column at the end.
    cells += Record(biff::kMulBlank, CellStart(7, 2) + U16(0) + U16(0) + U16(4));
    // An embedded chart: its records are not cells of the sheet.
    cells += Record(biff::kBof, U16(biff::kBiff8Version) + U16(0x0020) + std::string(12, '\0')) +
             Record(biff::kNumber, CellStart(9, 9) + F64(99)) + Record(biff::kEof, {});
    // Comes after the chart's own EOF, so a reader that took that EOF for the end of the sheet
    // would miss this row.
    cells += Record(biff::kNumber, CellStart(8, 0) + F64(8));

    CBiffBuilder builder;
    builder.Global(sst).Sheet("Hand", cells).Sheet("Second", Record(biff::kRk, CellStart(0, 0) + U32(rkInteger)));
    const auto path = dir / "hand.xls";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before either reader opens it.
    std::ofstream(path, std::ios::binary) << CompoundFileOf(builder.Stream());
    CWorkbook book;
    ExpectSameCellsAsXlrd(path, book);

    CWorksheet& sheet = *book.GetWorksheet(0);
    // Row 8 is the last one. Had the chart's number in row 9 been taken for a cell, the count
    // would be 10.
    EXPECT_EQ(sheet.GetRowCount(), 9);
    EXPECT_EQ(sheet.Cell(0, 1)->Type(), CellType::Integer);
    EXPECT_EQ(sheet.Cell(0, 2)->GetDouble(), -123.45);
    EXPECT_EQ(sheet.Cell(0, 3)->GetDouble(), 1.5);
    EXPECT_EQ(sheet.Cell(0, 4)->GetDouble(), 1.0);
    EXPECT_EQ(sheet.Cell(1, 0)->GetInteger(), -7);
    EXPECT_EQ(sheet.Cell(2, 0)->Type(), CellType::String);
    EXPECT_EQ(sheet.Cell(2, 0)->GetString(), "Pumpe Süd");
    EXPECT_EQ(sheet.Cell(2, 1)->Type(), CellType::WString);
    EXPECT_EQ(sheet.Cell(2, 2)->GetString(), "rich");
    // The string begins in 8-bit characters, but its part in the CONTINUE record is 16-bit, which
    // makes the whole text a WString.
    EXPECT_EQ(sheet.Cell(3, 0)->Type(), CellType::WString);
    EXPECT_EQ(sheet.Cell(3, 0)->GetWString(), "ABCDEF温");
    EXPECT_EQ(sheet.Cell(3, 1)->Type(), CellType::String);
    EXPECT_EQ(sheet.Cell(4, 0)->Type(), CellType::Formula);
    // The stored result is 41.5; reading it as an integer cuts the fraction.
    EXPECT_EQ(sheet.Cell(4, 0)->GetInteger(), 41);
    EXPECT_EQ(sheet.Cell(4, 1)->GetString(), "hello");
    EXPECT_EQ(sheet.Cell(4, 2)->GetDouble(), 1.0);
    EXPECT_EQ(sheet.Cell(4, 3)->Type(), CellType::Formula);  // an error value: no number
    EXPECT_FALSE(sheet.Cell(4, 3)->HoldsNumber());
    EXPECT_EQ(sheet.Cell(5, 0)->GetInteger(), 1);
    EXPECT_EQ(sheet.Cell(5, 1)->Type(), CellType::Empty);
    EXPECT_EQ(sheet.Cell(7, 3)->Type(), CellType::Empty);
    EXPECT_EQ(book.GetWorksheet(1)->Cell(0, 0)->GetInteger(), 123);
}

// An 8-bit text is UTF-16 without its high bytes: Latin-1, whatever the
// language of the PC that wrote or reads it.
TEST_F(WrittenByOthersTest, EightBitTextsAreLatin1UnderEveryLanguage) {
    constexpr uint16_t kChinese = 2052;
    const struct {
        const char* what;
        std::u16string_view bytes;  // each unit one byte of the file
        uint16_t language;
        const char* text;
    } cases[] = {
        {"micro and degree signs under English", u"4-20 \u00B5A, 25\u00B0C", kLangEnglish, "4-20 µA, 25°C"},
        {"micro and degree signs under Chinese", u"4-20 \u00B5A, 25\u00B0C", kChinese, "4-20 µA, 25°C"},
        {"0x80 is U+0080, not the euro sign", u"\u0080", kLangEnglish, "\u0080"},
        {"GBK bytes are not taken for Chinese", u"\u00CE\u00C2\u00B6\u00C8OK", kChinese, "ÎÂ¶ÈOK"},
        {"every byte is a character", u"a\u00FF", kChinese, "aÿ"},
    };
    for (const auto& c : cases) {
        CBiffBuilder builder;
        // The same bytes are stored twice, directly in a LABEL cell and through the SST, since
        // both ways of reading text must treat them alike. The false asks for the 8-bit form.
        builder.Global(Record(biff::kSst, U32(1) + U32(1) + UnicodeString(c.bytes, false)))
            .Sheet("Sheet1", Record(biff::kLabel, CellStart(0, 0) + UnicodeString(c.bytes, false)) +
                                 Record(biff::kLabelSst, CellStart(0, 1) + U32(0)));
        const auto path = dir / "eight-bit.xls";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << CompoundFileOf(builder.Stream());
        // Set before the load, because the point is that the language must not change how these
        // bytes are read: CE C2 B6 C8 stay four characters even under Chinese, where GBK would
        // make two of them.
        SetOutsideTextLanguage(c.language);
        CWorkbook book;
        ASSERT_TRUE(book.Load(path)) << c.what << ": " << book.LastError();
        for (int column : {0, 1}) {
            const CWorkbookCell& cell = *book.GetWorksheet(0)->Cell(0, column);
            EXPECT_EQ(cell.Type(), CellType::String) << c.what;
            EXPECT_EQ(cell.GetString(), c.text) << c.what << ", column " << column;
        }
    }
    // The setting outlives the test, so English is put back for the tests that run after it in
    // this process.
    SetOutsideTextLanguage(kLangEnglish);
}

}  // namespace
}  // namespace velmora::tool
