// A workbook file as the tool imports it: the compound file around the
// workbook stream, then the BIFF8 records of its worksheets and cells.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/fuzz_check.h"
#include "workbook/workbook.h"

using namespace velmora::tool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CWorkbook workbook;
    const bool loaded = workbook.LoadBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(loaded == workbook.LastError().empty());
    for (int index = 0; index < workbook.GetWorksheetCount(); ++index) {
        const CWorksheet* sheet = workbook.GetWorksheet(index);
        FUZZ_CHECK(sheet->GetRowCount() <= CWorksheet::kMaxRow + 1);
        FUZZ_CHECK(sheet->GetColumnCount() <= CWorksheet::kMaxColumn + 1);
        size_t cells = 0;
        sheet->ForEachCell([&cells](int row, int column, const CWorkbookCell& cell) {
            FUZZ_CHECK(row >= 0 && row <= CWorksheet::kMaxRow && column >= 0 && column <= CWorksheet::kMaxColumn);
            (void)cell.GetInteger();
            (void)cell.GetDouble();
            (void)cell.GetString().size();
            ++cells;
        });
        FUZZ_CHECK(cells == sheet->GetCellCount());
    }
    return 0;
}
