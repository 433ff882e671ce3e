/*
 * Moves tag lists to and from workbooks, with one template for exporting, one for the rows of an
 * import and one for loading the file. The public functions choose the layout and pass in the code
 * for a single row. Exports stay in memory until SaveAs. Imports pair each cell with its header
 * name, let CTagImport find or refuse the tag, and then have the tag read its own row.
 */
#include "exchange/sheet_exchange.h"

#include <string>
#include <vector>

#include "exchange/sheet_cells.h"
#include "exchange/tag_import.h"
#include "log/event_log.h"
#include "tag/tag_item.h"
#include "workbook/workbook.h"

namespace velmora::tool {
namespace {

using HeaderRow = std::span<const std::string_view>;

// Also used on import, where the position of a name decides which cell is checked under it. A
// change of order must therefore match the tag's row methods.
constexpr std::string_view kTagViewHeader[] = {"ID",       "Name",       "RegType",       "RegAddress",
                                               "DataType", "ModbusType", "ModbusAddress", "Description"};
// Used for export only; no import here reads this layout.
constexpr std::string_view kTreeHeader[] = {"ID",        "Name",      "RegType",         "RegAddress",     "DataType",
                                            "Value",     "Modbus ID", "Modbus Register", "Modbus Address", "Description"};
constexpr std::string_view kVariableHeader[] = {"ID",         "Name",          "DataType",   "Modbus ID",
                                                "ModbusType", "ModbusAddress", "Description"};

// A new one-sheet workbook: the header row, the rows the caller writes, saved.
// More rows than a sheet holds write nothing: the limit is logged and the
// export fails.
template <typename WriteRows>
bool ExportWorkbook(const std::filesystem::path& path, HeaderRow header, std::size_t rowCount,
                    WriteRows writeRows) {
    // Row 0 is the header and tags take rows 1 to rowCount, so a count equal to kMaxRow still
    // fits. The test comes before any workbook is made, so a file already at the path is left
    // alone.
    if (rowCount > static_cast<std::size_t>(CWorksheet::kMaxRow)) {
        LogEvent(kEventError, "An Excel sheet holds at most " + std::to_string(CWorksheet::kMaxRow) + " tags; " +
                                  std::to_string(rowCount) + " tags were not exported.");
        return false;
    }
    CWorkbook book;
    if (!book.New(1)) return false;
    // Dereferenced without a test because New(1) has just succeeded in making one sheet.
    CWorksheet& sheet = *book.GetWorksheet(0);
    WriteHeaderRow(sheet, header);
    writeRows(sheet);
    return book.SaveAs(path);
}

// Each row's texts are checked in the columns of the layout's header.
template <typename ImportRow>
void ImportSheet(CWorksheet& sheet, HeaderRow header, ITagImportTarget& target, ImportRow importRow) {
    CTagImport import(target);
    const int rows = sheet.GetRowCount();
    std::vector<RowText> texts;
    // Starts past the header. A sheet with only a header runs no row, yet Finish is still called.
    for (int row = 1; row < rows; ++row) {
        const CSheetRowReader cells(sheet, row);
        texts.clear();
        int column = 0;
        // Pairs by position: in the tag view layout, RegAddress is entry 3 and takes the text of
        // column 3.
        for (std::string_view field : header) texts.push_back({field, cells.Text(column++)});
        // Column 1 is the name in both import layouts. A refused row gives null and is passed over
        // without ending the import.
        if (CTagItem* tag = import.TagForRow(cells.Text(1), texts)) importRow(*tag, row);
    }
    import.Finish();
}

template <typename ImportSheetRows>
bool ImportWorkbook(const std::filesystem::path& path, ImportSheetRows importRows) {
    CWorkbook book;
    if (!book.Load(path)) return false;
    // A workbook may load and still have no first sheet, which also counts as failure.
    CWorksheet* sheet = book.GetWorksheet(0);
    if (sheet) importRows(*sheet);
    return sheet != nullptr;
}

}  // namespace

bool ExportTagViewWorkbook(const std::filesystem::path& path, std::span<const CTagItem* const> tags) {
    return ExportWorkbook(path, kTagViewHeader, tags.size(), [&](CWorksheet& sheet) {
        int row = 0;
        // The row is raised before use, so the first tag goes to row 1 and the header stays in
        // place.
        for (const CTagItem* tag : tags) tag->WriteTagViewExcelRow(++row, sheet);
    });
}

bool ExportTreeWorkbook(const std::filesystem::path& path, std::span<const TreeSheetRow> rows) {
    return ExportWorkbook(path, kTreeHeader, rows.size(), [&](CWorksheet& sheet) {
        int row = 0;
        // The station comes from the entry, since this list can mix tags of several devices.
        for (const TreeSheetRow& entry : rows) entry.tag->WriteTreeExcelRow(++row, sheet, entry.deviceId);
    });
}

bool ExportVariableWorkbook(const std::filesystem::path& path, std::span<const CTagItem* const> tags) {
    return ExportWorkbook(path, kVariableHeader, tags.size(), [&](CWorksheet& sheet) {
        int row = 0;
        for (const CTagItem* tag : tags) tag->WriteVariableExcelRow(++row, sheet);
    });
}

void ImportTagSheet(CWorksheet& sheet, ITagImportTarget& target) {
    // The row reader also receives the target, which offers the lookup of registers by name; the
    // variable layout's reader does without it.
    ImportSheet(sheet, kTagViewHeader, target, [&](CTagItem& tag, int row) { tag.ImportTagRow(row, sheet, target); });
}

void ImportVariableSheet(CWorksheet& sheet, ITagImportTarget& target) {
    ImportSheet(sheet, kVariableHeader, target, [&](CTagItem& tag, int row) { tag.ImportVariableRow(row, sheet); });
}

// The result tells only whether a sheet was found and gone through; refused rows do not make it
// false.
bool ImportTagWorkbook(const std::filesystem::path& path, ITagImportTarget& target) {
    return ImportWorkbook(path, [&](CWorksheet& sheet) { ImportTagSheet(sheet, target); });
}

bool ImportVariableWorkbook(const std::filesystem::path& path, ITagImportTarget& target) {
    return ImportWorkbook(path, [&](CWorksheet& sheet) { ImportVariableSheet(sheet, target); });
}

}  // namespace velmora::tool
