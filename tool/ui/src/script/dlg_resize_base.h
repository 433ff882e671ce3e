#pragma once
// The base of the tool's resizable dialogs. A derived dialog creates its
// controls, calls InitResizeBase and then registers controls with an anchor
// mode; every size change lays the registered controls out again relative to
// where they were at registration. Pairs of controls can share a splitter bar
// that the user drags with the mouse; the bar keeps 20 pixels of each control.
#include <wx/dialog.h>

#include <vector>

#include "script/resize_layout.h"

namespace velmora::tool {

class CDlgReSizeBase : public wxDialog {
public:
    CDlgReSizeBase(wxWindow* parent, wxWindowID id, const wxString& title);

    // Appends an anchor record with the control's current rectangle; a control
    // may have several and every record acts.
    void AddAnchor(wxWindow* control, int moveMode, int sizeMode);
    // Controls without an anchor get one with modes 0 and 0 first.
    void AddColumnSplitter(wxWindow* left, wxWindow* right);
    void AddRowSplitter(wxWindow* upper, wxWindow* lower);
    // Lays every anchored control out for the current size.
    virtual void RepositionControls();

protected:
    // Takes the current client size as the reference and empties the tables.
    void InitResizeBase();

private:
    struct Anchor {
        wxWindow* control;
        int moveMode;
        int sizeMode;
        LayoutRect rect;
    };
    struct Splitter {
        wxWindow* first;
        wxWindow* second;
        int kind;
    };

    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    // The splitters of one kind whose bar holds the point; their bar in `bar`.
    std::vector<Splitter> HitSplitters(int kind, const wxPoint& point, LayoutRect& bar) const;
    // Column splitters first, then row splitters.
    std::vector<Splitter> HitAnySplitter(const wxPoint& point, LayoutRect& bar) const;
    void DragBy(int offset);
    void RegisterIfNew(wxWindow* control);

    wxSize m_reference;
    std::vector<Anchor> m_anchors;
    std::vector<Splitter> m_splitters;
    bool m_dragging = false;
    LayoutRect m_dragRect{0, 0, 5, 5};
    std::vector<Splitter> m_dragged;
};

// A window's rectangle in its parent's client coordinates.
LayoutRect RectOf(const wxWindow& control);

}  // namespace velmora::tool
