#pragma once
// The About box: program name and version, build date, and a link to the
// maker's web page.
#include <wx/dialog.h>

#include "app/shell_open.h"

namespace velmora::tool {

class CDlgAbout : public wxDialog {
public:
    CDlgAbout(wxWindow* parent, IShellOpen& shell);
};

}  // namespace velmora::tool
