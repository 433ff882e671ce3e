#pragma once
// Tag lists as Excel 97-2003 workbooks: a header row, then one tag per row
// from row 1 on the first sheet, in the tag view, project tree or
// internal-variable layout.
#include <filesystem>
#include <span>

namespace velmora::tool {

class CTagItem;
class CWorksheet;
class ITagImportTarget;

// A tag of the project tree layout with the station of its device.
struct TreeSheetRow {
    const CTagItem* tag = nullptr;
    int deviceId = 0;
};

// False when the workbook cannot be saved at the path.
bool ExportTagViewWorkbook(const std::filesystem::path& path, std::span<const CTagItem* const> tags);
bool ExportTreeWorkbook(const std::filesystem::path& path, std::span<const TreeSheetRow> rows);
bool ExportVariableWorkbook(const std::filesystem::path& path, std::span<const CTagItem* const> tags);

// Rows 1 to the last of the sheet, header row unchecked: each row fills the
// target's tag of its name, an earlier row's tag of that name, or a new tag.
void ImportTagSheet(CWorksheet& sheet, ITagImportTarget& target);
void ImportVariableSheet(CWorksheet& sheet, ITagImportTarget& target);

// The first sheet of the workbook at the path, imported as above; false when
// the workbook cannot be loaded or has no sheet.
bool ImportTagWorkbook(const std::filesystem::path& path, ITagImportTarget& target);
bool ImportVariableWorkbook(const std::filesystem::path& path, ITagImportTarget& target);

}  // namespace velmora::tool
