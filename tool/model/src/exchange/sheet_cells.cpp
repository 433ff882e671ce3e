/*
 * Gives the tag lists a simple view of one worksheet row. The writer fills cells from left to
 * right, while the reader takes a column number and tolerates a missing cell.
 */
#include "exchange/sheet_cells.h"

#include "common/number_text.h"
#include "workbook/workbook.h"

namespace velmora::tool {

// The column moves on even when the cell is null, so a skipped cell does not shift the following
// ones.
CWorkbookCell* CSheetRowWriter::Next() { return m_sheet.Cell(m_row, m_column++); }

CSheetRowWriter& CSheetRowWriter::Integer(int value) {
    if (CWorkbookCell* cell = Next()) cell->SetInteger(value);
    return *this;
}

CSheetRowWriter& CSheetRowWriter::Text(std::string_view utf8) {
    if (CWorkbookCell* cell = Next()) cell->SetWString(utf8);
    return *this;
}

CWorkbookCell* CSheetRowReader::Cell(int column) const { return m_sheet.Cell(m_row, column); }

std::string CSheetRowReader::Text(int column) const {
    const CWorkbookCell* cell = Cell(column);
    if (!cell) return {};
    // A formula cell shows the result the file stores for it.
    switch (cell->Type()) {
    case CellType::Integer:
        return std::to_string(cell->GetInteger());
    case CellType::Double:
    case CellType::Formula:
        // A formula's result may be a number or a text, so the cell type alone cannot decide.
        if (cell->HoldsNumber()) return FormatGeneral(cell->GetDouble());
        return cell->GetString();
    case CellType::String:
    case CellType::WString:
        return cell->GetString();
    default:
        return {};
    }
}

// The "%g" form of Text keeps six significant digits and would turn 1234567 into 1.23457e+06. An
// address needs all its digits, so this gives 1234567.
std::string CSheetRowReader::AddressText(int column) const {
    const CWorkbookCell* cell = Cell(column);
    const bool fractional = cell && (cell->Type() == CellType::Double || cell->Type() == CellType::Formula);
    if (fractional && cell->HoldsNumber()) return FormatFixed(cell->GetDouble(), 0);
    return Text(column);
}

void CSheetRowReader::Number(int column, int& value) const {
    // The caller can set a default in value beforehand.
    if (const CWorkbookCell* cell = Cell(column)) cell->GetInteger(value);
}

int CSheetRowReader::Station(int column) const {
    const CWorkbookCell* cell = Cell(column);
    if (!cell) return 0;
    // Unlike Number, this accepts a station typed as text and has no default from the caller.
    if (cell->HoldsNumber()) return cell->GetInteger();
    return TextToInt(cell->GetString());
}

void WriteHeaderRow(CWorksheet& sheet, std::span<const std::string_view> texts) {
    CSheetRowWriter header(sheet, 0);
    for (std::string_view text : texts) header.Text(text);
}

}  // namespace velmora::tool
