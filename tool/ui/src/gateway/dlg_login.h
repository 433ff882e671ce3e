#pragma once
// "Login": one of the two accounts by user name and password. An account
// without a password yet takes the typed one when the user confirms it.
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace velmora::tool {

class CDlgLogin : public wxDialog {
public:
    explicit CDlgLogin(wxWindow* parent);

    // The account that logged in: 0 administrator, 1 service.
    int UserNumber() const { return m_userNumber; }
    // What OK does; false (with a message) keeps the dialog open.
    bool TakeValues();

private:
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* m_user;
    wxTextCtrl* m_password;
    int m_userNumber = 0;
};

}  // namespace velmora::tool
