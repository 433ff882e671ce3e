#pragma once
// Message boxes in the tool's language: GTK draws the buttons of a message
// dialog from its own catalog in the process locale, so they get the tool's
// texts instead.
#include <wx/msgdlg.h>

namespace velmora::tool {

// As wxMessageBox: answers wxOK, wxYES, wxNO or wxCANCEL.
int UiMessageBox(const wxString& message, const wxString& caption = wxMessageBoxCaptionStr,
                 long style = wxOK | wxCENTRE, wxWindow* parent = nullptr);

}  // namespace velmora::tool
