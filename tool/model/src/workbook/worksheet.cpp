/*
 * Finds or creates cells in a sheet whose rows are vectors sorted by column. The entries point
 * into separately allocated blocks, so inserting into a row or growing the row list moves entries
 * but not cells, and pointers handed out earlier stay good.
 */
#include <algorithm>

#include "workbook/workbook.h"

namespace velmora::tool {

CWorkbookCell* CWorksheet::Cell(int row, int column) {
    if (row < 0 || row > kMaxRow || column < 0 || column > kMaxColumn) return nullptr;
    if (static_cast<size_t>(row) >= m_rows.size()) m_rows.resize(static_cast<size_t>(row) + 1);
    std::vector<Entry>& cells = m_rows[static_cast<size_t>(row)];
    // Rows tend to be as wide as the ones before them.
    if (cells.empty()) cells.reserve(std::clamp(m_columnCount, 1, 32));
    auto place = cells.end();
    // A column beyond the row's last is appended without a search; the rest need the binary
    // search.
    if (!cells.empty() && cells.back().column >= column) {
        place = std::lower_bound(cells.begin(), cells.end(), column,
                                 [](const Entry& entry, int wanted) { return entry.column < wanted; });
        if (place != cells.end() && place->column == column) return place->cell;
    }
    CWorkbookCell* cell = NewCell();
    cells.insert(place, Entry{static_cast<uint16_t>(column), cell});
    m_columnCount = std::max(m_columnCount, column + 1);
    return cell;
}

CWorkbookCell* CWorksheet::NewCell() {
    if (m_blockUsed == m_blockSize) {
        // Successive blocks hold 16, 16, 32, 64 cells and so on up to 4096.
        m_blockSize = std::clamp<size_t>(m_cellCount, 16, 4096);
        m_blocks.push_back(std::make_unique<CWorkbookCell[]>(m_blockSize));
        m_blockUsed = 0;
    }
    ++m_cellCount;
    return &m_blocks.back()[m_blockUsed++];
}

}  // namespace velmora::tool
