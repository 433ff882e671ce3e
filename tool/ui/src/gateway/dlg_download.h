#pragma once
// "Download Project": the address of the gateway to fetch the project from.
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

namespace velmora::tool {

class CDlgDownLoad : public wxDialog {
public:
    CDlgDownLoad(wxWindow* parent, const std::string& address);

    std::string Address() const { return m_address->GetValue().utf8_string(); }
    // What "DownLoad" does: false (with a message) for an address that is not four numbers 0-255.
    bool TakeValues();

private:
    void OnOk(wxCommandEvent& event);
    void OnPing(wxCommandEvent& event);

    wxTextCtrl* m_address;
};

}  // namespace velmora::tool
