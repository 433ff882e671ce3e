// The tag view's tooltips for cells whose text the column cuts off.
#include "views/tag_view.h"

namespace velmora::tool {
namespace {

constexpr int kCellsPerRow = 1024;
constexpr int kTipMargin = 20;        // a text this close to the cell's width is cut off
constexpr std::size_t kTipChars = 80;

}  // namespace

void CTagView::OnRowsMotion(wxMouseEvent& event) {
    event.Skip();
    wxWindow* rows = RowsWindow();
    if (event.GetEventObject() != rows) return;
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    const int column = row >= 0 ? ColumnAt(CalcUnscrolledPosition(event.GetPosition()).x) : -1;
    const int cell = column >= 0 ? static_cast<int>(row) * kCellsPerRow + column + 1 : 0;
    if (cell == m_tipCell) return;
    m_tipCell = cell;
    const wxString text = cell ? OnGetItemText(row, column) : wxString();
    if (text.empty() || rows->GetTextExtent(text).x < GetColumnWidth(column) - kTipMargin) {
        rows->UnsetToolTip();
        return;
    }
    rows->SetToolTip(text.Left(kTipChars));
}

}  // namespace velmora::tool
