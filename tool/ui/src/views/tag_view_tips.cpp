// The tag view's tooltips for cells whose text the column cuts off.
#include "views/tag_view.h"

namespace velmora::tool {
namespace {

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
    const std::pair<long, int> cell = column >= 0 ? std::pair(row, column) : std::pair(-1L, -1);
    if (cell == m_tipCell) return;
    m_tipCell = cell;
    const wxString text = column >= 0 ? OnGetItemText(row, column) : wxString();
    if (text.empty() || rows->GetTextExtent(text).x < GetColumnWidth(column) - kTipMargin) {
        rows->UnsetToolTip();
        return;
    }
    rows->SetToolTip(text.Left(kTipChars));
}

}  // namespace velmora::tool
