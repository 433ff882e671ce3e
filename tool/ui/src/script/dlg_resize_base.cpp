/*
 * Lays controls out from stored rectangles instead of sizers. Each anchor keeps the control's
 * rectangle as it was for the reference client size, and every size change computes the new place
 * from that rectangle and the total growth since then. The mouse handlers find splitter bars
 * between control pairs, and a drag shifts both the controls and their stored rectangles, so that
 * the next size change keeps the dragged position. InitResizeBase must run after the first layout
 * and before any control is registered.
 */
#include "script/dlg_resize_base.h"

#include <wx/cursor.h>

#include <algorithm>
#include <set>
#include <utility>

namespace velmora::tool {

// Right and bottom are exclusive, unlike wxRect's own GetRight: a control at x 10 with width 100
// gives right 110, not 109. Place relies on this when it gets the width back by subtraction.
LayoutRect RectOf(const wxWindow& control) {
    const wxRect rect = control.GetRect();
    return {rect.GetLeft(), rect.GetTop(), rect.GetLeft() + rect.GetWidth(), rect.GetTop() + rect.GetHeight()};
}

namespace {

void Place(wxWindow& control, const LayoutRect& rect) {
    control.SetSize(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    control.Refresh();
}

}  // namespace

CDlgReSizeBase::CDlgReSizeBase(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    Bind(wxEVT_SIZE, &CDlgReSizeBase::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CDlgReSizeBase::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CDlgReSizeBase::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CDlgReSizeBase::OnMouseMove, this);
}

// Registrations made earlier are lost, since their rectangles belong to another reference size.
void CDlgReSizeBase::InitResizeBase() {
    m_anchors.clear();
    m_splitters.clear();
    m_dragged.clear();
    m_reference = GetClientSize();
}

void CDlgReSizeBase::AddAnchor(wxWindow* control, int moveMode, int sizeMode) {
    m_anchors.push_back({control, moveMode, sizeMode, RectOf(*control)});
}

// DragBy looks for stored rectangles by control, and a second record would lay the same control
// out twice, so an existing anchor keeps its modes.
void CDlgReSizeBase::RegisterIfNew(wxWindow* control) {
    const bool known = std::ranges::any_of(m_anchors, [control](const Anchor& a) { return a.control == control; });
    if (!known) AddAnchor(control, kMoveNone, kSizeNone);
}

void CDlgReSizeBase::AddColumnSplitter(wxWindow* left, wxWindow* right) {
    RegisterIfNew(left);
    RegisterIfNew(right);
    m_splitters.push_back({left, right, kColumnSplitter});
}

void CDlgReSizeBase::AddRowSplitter(wxWindow* upper, wxWindow* lower) {
    RegisterIfNew(upper);
    RegisterIfNew(lower);
    m_splitters.push_back({upper, lower, kRowSplitter});
}

void CDlgReSizeBase::RepositionControls() {
    // Size events can arrive while a derived dialog is still being built; until the reference is
    // set there is nothing to lay out.
    if (m_reference == wxSize()) return;
    const wxSize now = GetClientSize();
    // Measured against the reference, not the previous size: from 800 to 900 wide dx is 100, and
    // back at 800 it is 0, so no error builds up over many resizes.
    const int dx = now.GetWidth() - m_reference.GetWidth();
    const int dy = now.GetHeight() - m_reference.GetHeight();
    for (const Anchor& anchor : m_anchors) {
        Place(*anchor.control, AnchoredRect(anchor.rect, anchor.moveMode, anchor.sizeMode, dx, dy));
    }
}

void CDlgReSizeBase::OnSize(wxSizeEvent& event) {
    event.Skip();
    RepositionControls();
}

// Bars are computed from the controls' present rectangles. With several hits `bar` holds the last
// one's; without a hit it is left untouched.
std::vector<CDlgReSizeBase::Splitter> CDlgReSizeBase::HitSplitters(int kind, const wxPoint& point,
                                                                   LayoutRect& bar) const {
    std::vector<Splitter> hit;
    for (const Splitter& splitter : m_splitters) {
        if (splitter.kind != kind) continue;
        const LayoutRect area = SplitterBar(kind, RectOf(*splitter.first), RectOf(*splitter.second));
        if (!area.Contains(point.x, point.y)) continue;
        hit.push_back(splitter);
        bar = area;
    }
    return hit;
}

// Where a column bar and a row bar cross, the column wins and the row splitters are not tried.
std::vector<CDlgReSizeBase::Splitter> CDlgReSizeBase::HitAnySplitter(const wxPoint& point, LayoutRect& bar) const {
    std::vector<Splitter> hit = HitSplitters(kColumnSplitter, point, bar);
    if (hit.empty()) hit = HitSplitters(kRowSplitter, point, bar);
    return hit;
}

void CDlgReSizeBase::OnLeftDown(wxMouseEvent& event) {
    LayoutRect bar;
    std::vector<Splitter> hit = HitAnySplitter(event.GetPosition(), bar);
    if (!hit.empty()) {
        SetCursor(wxCursor(hit.front().kind == kColumnSplitter ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
        // The capture keeps motion and release coming here when the pointer leaves the dialog
        // during the drag.
        if (IsShownOnScreen() && !HasCapture()) CaptureMouse();
        m_dragRect = bar;
        m_dragged = std::move(hit);
        m_dragging = true;
    }
    event.Skip();
}

void CDlgReSizeBase::OnLeftUp(wxMouseEvent& event) {
    m_dragging = false;
    if (HasCapture()) ReleaseMouse();
    m_dragged.clear();
    SetCursor(wxNullCursor);
    Refresh();
    event.Skip();
}

void CDlgReSizeBase::OnMouseMove(wxMouseEvent& event) {
    const wxPoint point = event.GetPosition();
    if (!m_dragging) {
        LayoutRect bar;
        const std::vector<Splitter> hit = HitAnySplitter(point, bar);
        SetCursor(hit.empty() ? wxNullCursor
                              : wxCursor(hit.front().kind == kColumnSplitter ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
        return;
    }
    if (m_dragged.empty()) return;
    const Splitter& first = m_dragged.front();
    const bool column = first.kind == kColumnSplitter;
    // The bar's middle is what follows the pointer: for a bar from 300 to 306 the middle is 303,
    // and a pointer at 320 asks for an offset of 17 before the limit is applied.
    const int middle = column ? (m_dragRect.left + m_dragRect.right) / 2 : (m_dragRect.top + m_dragRect.bottom) / 2;
    const int offset = LimitSplitterOffset(first.kind, RectOf(*first.first), RectOf(*first.second),
                                           (column ? point.x : point.y) - middle);
    if (offset == 0) return;
    DragBy(offset);
    // The remembered bar moves along, so the next motion is measured from the new place and not
    // from where the drag began.
    if (column) {
        m_dragRect.left += offset;
        m_dragRect.right += offset;
    } else {
        m_dragRect.top += offset;
        m_dragRect.bottom += offset;
    }
}

// Collects the edges that face the bar and moves them all by the same offset. If one control on
// the left shares the bar with two on the right, its right edge is caught twice but moves once.
void CDlgReSizeBase::DragBy(int offset) {
    // Each edge moves once, however many caught splitters share its control.
    enum Edge { kLeft, kTop, kRight, kBottom };
    std::set<std::pair<wxWindow*, int>> edges;
    for (const Splitter& splitter : m_dragged) {
        const bool column = splitter.kind == kColumnSplitter;
        edges.insert({splitter.first, column ? kRight : kBottom});
        edges.insert({splitter.second, column ? kLeft : kTop});
    }
    auto move = [offset](LayoutRect& rect, int edge) {
        // The order must match the Edge values, which serve as the index.
        int* sides[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
        *sides[edge] += offset;
    };
    for (const auto& [control, edge] : edges) {
        for (Anchor& anchor : m_anchors) {
            // Without this the next size change would put the control back where it stood before
            // the drag.
            if (anchor.control == control) move(anchor.rect, edge);
        }
        LayoutRect now = RectOf(*control);
        move(now, edge);
        Place(*control, now);
    }
}

}  // namespace velmora::tool
