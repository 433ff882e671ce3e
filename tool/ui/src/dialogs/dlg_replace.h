#pragma once
// Asks for a text to find among the given candidates (the first chosen) and
// its replacement.
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace velmora::tool {

class CDlgReplace : public wxDialog {
public:
    CDlgReplace(wxWindow* parent, const std::vector<std::string>& candidates);

    std::string FindText() const { return m_find->GetValue().utf8_string(); }
    std::string ReplaceText() const { return m_with->GetValue().utf8_string(); }

private:
    wxComboBox* m_find;
    wxTextCtrl* m_with;
};

}  // namespace velmora::tool
