#pragma once
// The main menu bar in the current language.
#include <wx/menu.h>

namespace velmora::tool {

wxMenuBar* BuildMainMenu();

}  // namespace velmora::tool
