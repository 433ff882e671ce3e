/*
 * Asks for the gateway address before a download and offers a ping to try it. The dialog transfers
 * nothing itself: it closes with wxID_OK once the address passes the check, and the caller then
 * reads Address().
 */
#include "gateway/dlg_download.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/stock_buttons.h"
#include "dialogs/text_widths.h"
#include "gateway/address_field.h"
#include "gateway/dlg_ping.h"

namespace velmora::tool {

CDlgDownLoad::CDlgDownLoad(wxWindow* parent, const std::string& address)
    : wxDialog(parent, IDD_DOWNLOAD, UiLabel("Download Project")) {
    m_address = new wxTextCtrl(this, IDC_GATEWAY_ADDRESS, wxString::FromUTF8(address));
    FitText(*m_address, kWidestAddress);
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    fields->Add(new wxStaticText(this, wxID_STATIC, UiLabel("Gateway IP:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    fields->Add(m_address, 1, wxRIGHT, 8);
    fields->Add(new wxButton(this, IDC_PING_BUTTON, UiLabel("Ping...")));
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, UiLabel("DownLoad")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    // Done before the fit below, so that the dialog is sized for the final button captions.
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    // Replaces wxDialog's own handling of wxID_OK, which would close the dialog without the
    // address check.
    Bind(wxEVT_BUTTON, &CDlgDownLoad::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgDownLoad::OnPing, this, IDC_PING_BUTTON);
}

bool CDlgDownLoad::TakeValues() { return CheckAddressField(this, Address()); }

void CDlgDownLoad::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

// Pings the text as it stands, without TakeValues, so a host name can be tried here although OK
// refuses it.
void CDlgDownLoad::OnPing(wxCommandEvent&) { PingGateway(this, Address()); }

}  // namespace velmora::tool
