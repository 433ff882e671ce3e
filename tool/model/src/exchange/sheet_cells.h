#pragma once
// Cells of one worksheet row as the tag lists write and read them.
#include <span>
#include <string>
#include <string_view>

namespace velmora::tool {

class CWorksheet;
class CWorkbookCell;

// Fills the row's cells from column 0 on.
class CSheetRowWriter {
public:
    CSheetRowWriter(CWorksheet& sheet, int row) : m_sheet(sheet), m_row(row) {}

    CSheetRowWriter& Integer(int value);
    CSheetRowWriter& Text(std::string_view utf8);

private:
    // The next cell; null beyond the sheet's last row or column.
    CWorkbookCell* Next();

    CWorksheet& m_sheet;
    int m_row;
    int m_column = 0;
};

class CSheetRowReader {
public:
    CSheetRowReader(CWorksheet& sheet, int row) : m_sheet(sheet), m_row(row) {}

    // The cell as text: an integer "%d", a floating-point number "%g", a text
    // as it is, a formula its stored result the same way; anything else the
    // empty text.
    std::string Text(int column) const;
    // As Text, but a floating-point number (or formula result) without decimals ("%.0f").
    std::string AddressText(int column) const;
    // The number truncated into `value`; a cell without a number leaves it.
    void Number(int column, int& value) const;
    // A number truncated, or a text's leading digits; 0 otherwise.
    int Station(int column) const;

private:
    CWorkbookCell* Cell(int column) const;

    CWorksheet& m_sheet;
    int m_row;
};

// Writes the texts into row 0 from column 0 on.
void WriteHeaderRow(CWorksheet& sheet, std::span<const std::string_view> texts);

}  // namespace velmora::tool
