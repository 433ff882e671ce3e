#include "exchange/sheet_exchange.h"

#include "exchange/sheet_cells.h"
#include "exchange/tag_import.h"
#include "tag/tag_item.h"
#include "workbook/workbook.h"

namespace velmora::tool {
namespace {

// A new one-sheet workbook: the header row, the rows the caller writes, saved.
template <typename WriteRows>
bool ExportWorkbook(const std::filesystem::path& path, std::initializer_list<std::string_view> header,
                    WriteRows writeRows) {
    CWorkbook book;
    if (!book.New(1)) return false;
    CWorksheet& sheet = *book.GetWorksheet(0);
    WriteHeaderRow(sheet, header);
    writeRows(sheet);
    return book.SaveAs(path);
}

template <typename ImportRow>
void ImportSheet(CWorksheet& sheet, ITagImportTarget& target, ImportRow importRow) {
    CTagImport import(target);
    const int rows = sheet.GetRowCount();
    for (int row = 1; row < rows; ++row) {
        if (CTagItem* tag = import.TagForRow(CSheetRowReader(sheet, row).Text(1))) importRow(*tag, row);
    }
    import.Finish();
}

template <typename ImportSheetRows>
bool ImportWorkbook(const std::filesystem::path& path, ImportSheetRows importRows) {
    CWorkbook book;
    if (!book.Load(path)) return false;
    CWorksheet* sheet = book.GetWorksheet(0);
    if (sheet) importRows(*sheet);
    return sheet != nullptr;
}

}  // namespace

bool ExportTagViewWorkbook(const std::filesystem::path& path, std::span<const CTagItem* const> tags) {
    return ExportWorkbook(path,
                          {"ID", "Name", "RegType", "RegAddress", "DataType", "ModbusType", "ModbusAddress",
                           "Description"},
                          [&](CWorksheet& sheet) {
                              int row = 0;
                              for (const CTagItem* tag : tags) tag->WriteTagViewExcelRow(++row, sheet);
                          });
}

bool ExportTreeWorkbook(const std::filesystem::path& path, std::span<const TreeSheetRow> rows) {
    return ExportWorkbook(path,
                          {"ID", "Name", "RegType", "RegAddress", "DataType", "Value", "Modbus ID", "Modbus Register",
                           "Modbus Address", "Description"},
                          [&](CWorksheet& sheet) {
                              int row = 0;
                              for (const TreeSheetRow& entry : rows) entry.tag->WriteTreeExcelRow(++row, sheet, entry.deviceId);
                          });
}

bool ExportVariableWorkbook(const std::filesystem::path& path, std::span<const CTagItem* const> tags) {
    return ExportWorkbook(path, {"ID", "Name", "DataType", "Modbus ID", "ModbusType", "ModbusAddress", "Description"},
                          [&](CWorksheet& sheet) {
                              int row = 0;
                              for (const CTagItem* tag : tags) tag->WriteVariableExcelRow(++row, sheet);
                          });
}

void ImportTagSheet(CWorksheet& sheet, ITagImportTarget& target) {
    ImportSheet(sheet, target, [&](CTagItem& tag, int row) { tag.ImportTagRow(row, sheet, target); });
}

void ImportVariableSheet(CWorksheet& sheet, ITagImportTarget& target) {
    ImportSheet(sheet, target, [&](CTagItem& tag, int row) { tag.ImportVariableRow(row, sheet); });
}

bool ImportTagWorkbook(const std::filesystem::path& path, ITagImportTarget& target) {
    return ImportWorkbook(path, [&](CWorksheet& sheet) { ImportTagSheet(sheet, target); });
}

bool ImportVariableWorkbook(const std::filesystem::path& path, ITagImportTarget& target) {
    return ImportWorkbook(path, [&](CWorksheet& sheet) { ImportVariableSheet(sheet, target); });
}

}  // namespace velmora::tool
