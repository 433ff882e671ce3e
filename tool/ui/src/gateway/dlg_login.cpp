/*
 * Asks for user name and password and finds the account number they belong to. TakeValues first
 * tries a normal login, then the setting of a first password, and otherwise shows one common error
 * message. OK closes the dialog only when one of the two ways succeeded.
 */
#include "gateway/dlg_login.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/stock_buttons.h"
#include "gateway/labelled_fields.h"
#include "login/gateway_accounts.h"

namespace velmora::tool {

CDlgLogin::CDlgLogin(wxWindow* parent) : wxDialog(parent, IDD_LOGIN, UiLabel("Login")) {
    m_user = new wxTextCtrl(this, IDC_LOGIN_USER, "");
    m_password = new wxTextCtrl(this, IDC_LOGIN_PASSWORD, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    wxSizer* fields = LabelledFields(this, {{"User name:", m_user}, {"Password:", m_password}});
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CDlgLogin::OnOk, this, wxID_OK);
}

bool CDlgLogin::TakeValues() {
    const std::string user = m_user->GetValue().utf8_string();
    const std::string password = m_password->GetValue().utf8_string();
    // The result is an optional because 0 is a valid account number; test whether it has a value,
    // not whether it is nonzero.
    if (const std::optional<int> number = client::CheckLogin(user, password)) {
        m_userNumber = *number;
        return true;
    }
    const std::optional<int> account = client::AccountNumber(user);
    // The order matters: the question appears only for a known account without a password and a
    // non-empty entry, and the password is stored only after Yes. Answering No or a failed store
    // ends in the error message below.
    if (account && !password.empty() && !client::HasAccountPassword(user) &&
        UiMessageBox(UiFormat(IDS_SET_FIRST_PASSWORD, {user}), GetTitle(), wxYES_NO | wxICON_QUESTION, this) == wxYES &&
        client::SetAccountPassword(user, password)) {
        m_userNumber = *account;
        return true;
    }
    UiMessageBox(UiText(IDS_LOGIN_ERROR), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
    return false;
}

void CDlgLogin::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
