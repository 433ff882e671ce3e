// Workbooks we write, read back by xlrd and by our own reader.
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "cell_dump.h"
#include "common/language_table.h"
#include "common/outside_text.h"
#include "workbook/little_endian.h"
#include "workbook/workbook.h"

namespace velmora::tool {
namespace {

using testing::DumpCells;
using testing::DumpWithXlrd;

class WrittenByUsTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("velmora-workbook-written-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Saves the book, then expects xlrd and our reader, under a Western and
    // a Chinese language, to list the same cells.
    void ExpectBothReadersAgree(CWorkbook& book, const std::string& file) {
        const auto path = dir / file;
        ASSERT_TRUE(book.SaveAs(path)) << book.LastError();
        const std::string written = DumpCells(book);
        EXPECT_EQ(DumpWithXlrd(path, dir), written);
        for (const uint16_t language : {kLangEnglish, uint16_t{2052}}) {
            SetOutsideTextLanguage(language);
            CWorkbook loaded;
            ASSERT_TRUE(loaded.Load(path)) << loaded.LastError();
            EXPECT_EQ(DumpCells(loaded), written) << "language " << language;
        }
        SetOutsideTextLanguage(kLangEnglish);
    }
};

TEST_F(WrittenByUsTest, SheetsNumbersAndTextsReadBackExactly) {
    CWorkbook book;
    ASSERT_TRUE(book.New(3));
    CWorksheet& tags = *book.GetWorksheet(0);
    const int integers[] = {0, 1, -1, 536870911, -536870912, 536870912, -536870913, 2147483647, -2147483647 - 1};
    for (int i = 0; i < static_cast<int>(std::size(integers)); ++i) tags.Cell(i, 0)->SetInteger(integers[i]);
    const double doubles[] = {0.5, -2.75, 3.141592653589793, 1e-300, -1e300, 40001.0, 0.1};
    for (int i = 0; i < static_cast<int>(std::size(doubles)); ++i) tags.Cell(i, 1)->SetDouble(doubles[i]);
    const char* texts[] = {
        "Flow", "", "Grüße aus Köln", "温度传感器", "Tank 🚰 level", "tab\there", "two\nlines", "back\\slash",
        "ÿ and Ā side by side",
    };
    for (int i = 0; i < static_cast<int>(std::size(texts)); ++i) ASSERT_TRUE(tags.Cell(i, 2)->SetWString(texts[i]));
    ASSERT_TRUE(tags.Cell(3, 255)->SetWString("Flow"));  // a repeated text
    tags.Cell(4, 200);                                    // an empty cell
    book.GetWorksheet(1)->Cell(0, 0)->SetInteger(42);
    ASSERT_TRUE(book.GetWorksheet(2)->Cell(65535, 3)->SetWString(std::string(5000, 'x')));
    ExpectBothReadersAgree(book, "sheets.xls");
}

std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Texts of varying length, some 8-bit and some not, so strings split at many
// kinds of places in the SST's CONTINUE records; the long ones (thousands of
// characters) make the file large enough to need DIFAT sectors.
std::string RowText(int row) {
    static const std::string wide = Repeat("温度€🚰", 1000);  // 13 bytes, 5 UTF-16 units a piece
    static const std::string narrow = Repeat("Grüße ", 1000);  // 8 bytes, 6 characters a piece
    std::string text = "r";
    text += std::to_string(row);
    text += ':';
    const int pieces = row % 2 ? 700 + (row * 37) % 300 : (row * 7) % 40;
    text += row % 5 == 1 ? narrow.substr(0, 8 * pieces) : wide.substr(0, 13 * pieces);
    return text;
}

TEST_F(WrittenByUsTest, ManyRowsNeedContinueRecordsAndDifat) {
    CWorkbook book;
    ASSERT_TRUE(book.New(1));
    CWorksheet& sheet = *book.GetWorksheet(0);
    constexpr int kRows = 2400;
    for (int row = 0; row < kRows; ++row) {
        sheet.Cell(row, 0)->SetInteger(row);
        ASSERT_TRUE(sheet.Cell(row, 1)->SetWString(RowText(row)));
        sheet.Cell(row, 2)->SetDouble(row * 0.25);
        ASSERT_TRUE(sheet.Cell(row, 3)->SetWString(row % 2 ? "even" : "odd"));
    }
    ExpectBothReadersAgree(book, "large.xls");
    // More than 109 FAT sectors: the rest are listed in DIFAT sectors.
    std::ifstream in(dir / "large.xls", std::ios::binary);
    char header[512];
    ASSERT_TRUE(in.read(header, sizeof header));
    EXPECT_GT(workbook::Le32(header + 0x2C), 109u);
    EXPECT_GT(workbook::Le32(header + 0x48), 0u);
}

}  // namespace
}  // namespace velmora::tool
