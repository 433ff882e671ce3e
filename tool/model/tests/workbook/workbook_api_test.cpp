/*
 * Checks the workbook classes through their public calls: limits of rows and columns, number
 * conversion, refused text, failed calls and cell addresses. The tests that use the fixture build
 * a book, save it to a scratch folder and load it into a second CWorkbook, so what they compare
 * has passed through the file. The cell and sheet tests work on objects in memory alone and need
 * no folder.
 */
#include "workbook/workbook.h"

#include <unistd.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace velmora::tool {
namespace {

// The process id in the folder name keeps test programs running at the same time apart. TearDown
// removes the folder with its files, so the next test of this process starts with an empty one.
class WorkbookApiTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("velmora-workbook-api-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(WorkbookApiTest, CellsExistUpToRow65535AndColumn255) {
    CWorkbook book;
    ASSERT_TRUE(book.New(1));
    CWorksheet* sheet = book.GetWorksheet(0);
    ASSERT_NE(sheet, nullptr);
    struct Case { int row; int column; bool exists; } cases[] = {
        {65535, 0, true}, {65536, 0, false}, {0, 255, true}, {0, 256, false}, {-1, 0, false}, {0, -1, false},
    };
    // Both last valid indexes, the first ones past them and negative ones are tried; outside the
    // limits Cell answers null instead of growing the sheet.
    for (const Case& c : cases) {
        EXPECT_EQ(sheet->Cell(c.row, c.column) != nullptr, c.exists) << c.row << "," << c.column;
    }
    // Asking for a cell is enough to extend the sheet: Cell(65535, 0) above makes the count 65535
    // + 1, though no value has been set yet.
    EXPECT_EQ(sheet->GetRowCount(), 65536);
    sheet->Cell(65535, 255)->SetInteger(7);
    const auto path = dir / "corner.xls";
    ASSERT_TRUE(book.SaveAs(path)) << book.LastError();
    CWorkbook loaded;
    ASSERT_TRUE(loaded.Load(path)) << loaded.LastError();
    EXPECT_EQ(loaded.GetWorksheet(0)->Cell(65535, 255)->GetInteger(), 7);
    EXPECT_EQ(loaded.GetWorksheet(0)->GetRowCount(), 65536);
}

TEST_F(WorkbookApiTest, HeaderAndThreeRowsReadBackAsFourRows) {
    CWorkbook book;
    ASSERT_TRUE(book.New(1));
    CWorksheet* sheet = book.GetWorksheet(0);
    const char* headers[] = {"ID", "Name", "ModbusAddress"};
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(sheet->Cell(0, c)->SetWString(headers[c]));
    for (int r = 1; r <= 3; ++r) {
        sheet->Cell(r, 0)->SetInteger(r);
        sheet->Cell(r, 1)->SetWString("Tag" + std::to_string(r));
        sheet->Cell(r, 2)->SetInteger(40000 + r);
    }
    const auto path = dir / "tags.xls";
    ASSERT_TRUE(book.SaveAs(path)) << book.LastError();
    CWorkbook loaded;
    ASSERT_TRUE(loaded.Load(path)) << loaded.LastError();
    CWorksheet* read = loaded.GetWorksheet(0);
    ASSERT_NE(read, nullptr);
    // The count includes the header: rows 0 to 3 make 4. The last row holds 40000 + 3, which must
    // come back as an Integer, not as a Double of the same value.
    EXPECT_EQ(read->GetRowCount(), 4);
    EXPECT_EQ(read->Cell(0, 1)->GetString(), "Name");
    EXPECT_EQ(read->Cell(2, 1)->GetWString(), "Tag2");
    EXPECT_EQ(read->Cell(3, 2)->Type(), CellType::Integer);
    EXPECT_EQ(read->Cell(3, 2)->GetInteger(), 40003);
    EXPECT_EQ(loaded.GetWorksheet(1), nullptr);
}

// The fraction is cut towards zero, so -2.9 gives -2 and not -3. Values beyond int stop at its
// nearest limit and NaN gives 0, as a plain cast of these would be undefined behaviour. A
// formula's numeric result must follow the same rules.
TEST(WorkbookCellTest, NumbersAsIntegersTruncateAndStayInRange) {
    struct Case { double value; int expected; } cases[] = {
        {2.9, 2}, {-2.9, -2}, {1e20, std::numeric_limits<int>::max()}, {-1e20, std::numeric_limits<int>::min()},
        {std::nan(""), 0}, {2147483647.0, 2147483647},
    };
    for (const Case& c : cases) {
        CWorkbookCell cell;
        cell.SetDouble(c.value);
        EXPECT_EQ(cell.GetInteger(), c.expected) << c.value;
        cell.SetFormulaNumber(c.value);
        EXPECT_EQ(cell.GetInteger(), c.expected) << c.value;
    }
}

TEST(WorkbookCellTest, CellsWithoutANumberLeaveTheIntegerUnchanged) {
    CWorkbookCell empty, text, number, formulaText, formulaError;
    ASSERT_TRUE(text.SetWString("40001"));
    number.SetDouble(12.5);
    formulaText.SetFormulaText(std::make_shared<const std::string>("x"));
    formulaError.SetFormulaError();
    // The start value -5 shows whether a refused read wrote to its argument: it must survive four
    // refusals, and only the 12.5 cell replaces it, with 12. The text "40001" is not parsed as a
    // number.
    int value = -5;
    EXPECT_FALSE(empty.GetInteger(value));
    EXPECT_FALSE(text.GetInteger(value));
    EXPECT_FALSE(formulaText.GetInteger(value));
    EXPECT_FALSE(formulaError.GetInteger(value));
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(number.GetInteger(value));
    EXPECT_EQ(value, 12);
    EXPECT_EQ(text.GetDouble(), 0.0);
    EXPECT_EQ(empty.Type(), CellType::Empty);
    EXPECT_EQ(text.Type(), CellType::WString);
}

TEST(WorkbookCellTest, TextThatIsNotUtf8IsRefused) {
    CWorkbookCell cell;
    cell.SetInteger(3);
    // 0xC3 opens a two-byte UTF-8 sequence, but "(" is no continuation byte. The refusal must come
    // before the cell changes, so the integer 3 stays.
    EXPECT_FALSE(cell.SetWString("\xC3("));
    EXPECT_EQ(cell.Type(), CellType::Integer);
    EXPECT_EQ(cell.GetInteger(), 3);
}

TEST(WorkbookTest, SheetCountAndMissingFile) {
    CWorkbook book;
    EXPECT_FALSE(book.New(0));
    EXPECT_EQ(book.GetWorksheet(0), nullptr);
    EXPECT_FALSE(book.SaveAs(std::filesystem::temp_directory_path() / "velmora-never.xls"));
    ASSERT_TRUE(book.New(3));
    EXPECT_EQ(book.GetWorksheetCount(), 3);
    EXPECT_EQ(book.GetWorksheet(2)->Name(), "Sheet3");
    EXPECT_EQ(book.GetWorksheet(3), nullptr);
    EXPECT_EQ(book.GetWorksheet(-1), nullptr);
    // A failed load does not keep the earlier content: the three sheets made above are gone
    // afterwards.
    EXPECT_FALSE(book.Load("/nonexistent/velmora.xls"));
    EXPECT_FALSE(book.LastError().empty());
    EXPECT_EQ(book.GetWorksheet(0), nullptr);
}

TEST(WorksheetTest, CellPointersStayValidAsTheSheetGrows) {
    CWorksheet sheet("S");
    CWorkbookCell* first = sheet.Cell(0, 5);
    first->SetInteger(1);
    // The first pointer was taken while the row was nearly empty. Filling up the row and adding
    // 1999 more must not move that cell, as callers hold on to such pointers.
    for (int c = 0; c < 256; ++c) sheet.Cell(0, c);
    for (int r = 1; r < 2000; ++r) sheet.Cell(r, 0);
    EXPECT_EQ(first, sheet.Cell(0, 5));
    EXPECT_EQ(first->GetInteger(), 1);
    std::vector<int> columns;
    // Cells that were only asked for are visited too, which gives 256 in row 0. They come in
    // column order, although column 5 was created first.
    sheet.ForEachCell([&](int row, int column, const CWorkbookCell&) {
        if (row == 0) columns.push_back(column);
    });
    ASSERT_EQ(columns.size(), 256u);
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
}

}  // namespace
}  // namespace velmora::tool
