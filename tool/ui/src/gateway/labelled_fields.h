#pragma once
// A two-column grid of labels and the fields they name, the fields stretching.
#include <wx/sizer.h>
#include <wx/window.h>

#include <initializer_list>
#include <utility>

namespace velmora::tool {

wxFlexGridSizer* LabelledFields(wxWindow* parent, std::initializer_list<std::pair<const char*, wxWindow*>> rows);

}  // namespace velmora::tool
