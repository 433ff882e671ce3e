#pragma once
// The main menu bar in the current language, and its recent-file entries.
#include <wx/menu.h>

#include <string>
#include <vector>

namespace velmora::tool {

wxMenuBar* BuildMainMenu();
// Replaces the File menu's recent-file entries (before Exit) by the files, or
// by one disabled "Recent File" entry when there are none.
void FillRecentFiles(wxMenuBar& bar, const std::vector<std::string>& files);

}  // namespace velmora::tool
