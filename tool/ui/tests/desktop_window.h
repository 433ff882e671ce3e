#pragma once
// What a person does to the main window on a desktop (openbox on the test's
// display): opens a menu and clicks one of its items, presses a window's close box,
// and looks at the whole screen.
#include <functional>
#include <string>
#include <vector>

class wxFrame;
class wxTopLevelWindow;
class wxWindow;

namespace velmora::tool::testing {

// Opens the menu bar's menu that holds `id` (its items take their states)
// and answers whether the item is enabled.
bool MenuItemEnabled(wxFrame& frame, int id);
// The same, and clicks the item when it is enabled.
bool ClickMenuItem(wxFrame& frame, int id);
// The command ids of the popup menu that `open` shows with `owner` as its
// owner, in order, 0 for a separator (waited for when it shows late); the
// menu is closed with Escape.
std::vector<int> ShownPopupMenu(wxWindow& owner, const std::function<void()>& open);
// The window manager's close box: it asks the window to close (_NET_CLOSE_WINDOW).
void PressCloseBox(wxTopLevelWindow& window);
// The whole screen as <name>.png in the build's screenshot folder, for people.
void SaveScreen(const std::string& name);

}  // namespace velmora::tool::testing
