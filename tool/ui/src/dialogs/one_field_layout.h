#pragma once
// The layout of a dialog that asks for one value: its label and field in a
// row above OK and Cancel.
#include <wx/dialog.h>

namespace velmora::tool {

void LayOutOneField(wxDialog& dialog, const wxString& label, wxWindow* field);

}  // namespace velmora::tool
