#pragma once
// Widths for texts the toolkit does not measure when it fits a window: the
// caption in the window manager's title bar, a field's longest value and a
// notebook's row of tabs.
class wxBookCtrlBase;
class wxString;
class wxTextCtrl;
class wxTopLevelWindow;

namespace velmora::tool {

// Widens the window (and its minimum) so the title bar shows the whole caption.
void WidenForCaption(wxTopLevelWindow& window);
// Gives the field a minimum width that shows the widest text it takes.
void FitText(wxTextCtrl& field, const wxString& widest);
// The widest address text, for address fields.
inline constexpr const char* kWidestAddress = "255.255.255.255";
// Gives the notebook a minimum width that shows every tab.
void WidenForTabs(wxBookCtrlBase& book);

}  // namespace velmora::tool
