#include <algorithm>

#include "workbook/workbook.h"

namespace velmora::tool {

CWorkbookCell* CWorksheet::Cell(int row, int column) {
    if (row < 0 || row > kMaxRow || column < 0 || column > kMaxColumn) return nullptr;
    if (static_cast<size_t>(row) >= m_rows.size()) m_rows.resize(static_cast<size_t>(row) + 1);
    std::vector<Entry>& cells = m_rows[static_cast<size_t>(row)];
    auto place = cells.end();
    if (!cells.empty() && cells.back().column >= column) {
        place = std::lower_bound(cells.begin(), cells.end(), column,
                                 [](const Entry& entry, int wanted) { return entry.column < wanted; });
        if (place != cells.end() && place->column == column) return &m_cells[place->cell];
    }
    m_cells.emplace_back();
    cells.insert(place, Entry{static_cast<uint16_t>(column), static_cast<uint32_t>(m_cells.size() - 1)});
    m_columnCount = std::max(m_columnCount, column + 1);
    return &m_cells.back();
}

}  // namespace velmora::tool
