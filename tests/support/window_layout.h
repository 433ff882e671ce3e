#pragma once
// What a person sees wrong in a shown window laid out at its size: controls
// drawn over each other, controls outside their parent, labels, buttons and
// tabs too narrow for their text, a caption the title bar cuts. Link
// velmora_gui_test_support.
#include <set>
#include <string>
#include <vector>

class wxListCtrl;
class wxWindow;
class wxTopLevelWindow;

namespace velmora::testing {

// One line per fault, naming the controls by class, id and text.
std::vector<std::string> LayoutFaults(wxTopLevelWindow& window);

// The texts a person reads in the window: caption, labels, buttons, list
// rows, column headers, report list cells and notebook tabs of every shown control, in window
// order (edit contents are data, not texts).
std::vector<std::string> ShownTexts(wxTopLevelWindow& window);

// The column headers, then the cells row by row, of a report list.
void AddListTexts(wxListCtrl& list, std::vector<std::string>& texts);

// The texts shown the same in both lists (one window in English, then in
// another language) that are more than names, numbers and units: a text is
// let through when it is a name or each of its words is one. A line for lists
// of different lengths.
std::vector<std::string> UntranslatedTexts(const std::vector<std::string>& english,
                                           const std::vector<std::string>& translated,
                                           const std::set<std::string>& names);

}  // namespace velmora::testing
