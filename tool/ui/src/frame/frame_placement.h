#pragma once
// The main window's placement in the profile section "Main Window": position,
// size, state, the project tree's width, the upper row's height and whether
// the toolbar and status bar show.
#include <wx/frame.h>
#include <wx/splitter.h>

namespace velmora::tool {

// Sizes the splitters and shows the bars as stored. The window itself is
// always shown maximised, whatever State holds.
void RestorePlacement(wxFrame& frame, wxSplitterWindow& outer, wxSplitterWindow& inner);
void SavePlacement(const wxFrame& frame, const wxSplitterWindow& outer, const wxSplitterWindow& inner);

}  // namespace velmora::tool
