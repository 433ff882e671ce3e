#pragma once
// Texts for the window's controls: UTF-8 inside, wxString at the toolkit.
#include <wx/string.h>

#include <string>
#include <string_view>

#include "run_time_strings.h"

namespace velmora {

inline wxString WxText(const std::string& text) { return wxString::FromUTF8(text); }
// The text of a string id in the current language.
inline wxString WxResString(int id) { return WxText(LoadResString(id)); }
// An English text of the window that has no string id, in the current language.
inline wxString WxLabel(std::string_view english) { return WxText(RunTimeLanguage().Translate(english)); }

}  // namespace velmora
