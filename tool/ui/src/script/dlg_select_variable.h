#pragma once
// The internal-variable picker of the script editor: the project's internal
// variables; OK with a chosen one gives its name in single quotes.
#include <wx/dialog.h>

#include <string>

class wxListCtrl;

namespace velmora::tool {

class CDoc;

class CDlgSelVariable : public wxDialog {
public:
    CDlgSelVariable(wxWindow* parent, CDoc& doc);

    // What OK does: false without a chosen row.
    bool TakeValues();
    const std::string& Result() const { return m_result; }

private:
    void OnOk(wxCommandEvent& event);

    CDoc& m_doc;
    wxListCtrl* m_list;
    std::string m_result;
};

}  // namespace velmora::tool
