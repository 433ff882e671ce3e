#include "gateway/dlg_download.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/dialog_ids.h"
#include "gateway/address_field.h"
#include "gateway/dlg_ping.h"

namespace velmora::tool {

CDlgDownLoad::CDlgDownLoad(wxWindow* parent, const std::string& address)
    : wxDialog(parent, IDD_DOWNLOAD, "Download Project") {
    m_address = new wxTextCtrl(this, IDC_GATEWAY_ADDRESS, wxString::FromUTF8(address));
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    fields->Add(new wxStaticText(this, wxID_STATIC, "Gateway IP:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    fields->Add(m_address, 1, wxRIGHT, 8);
    fields->Add(new wxButton(this, IDC_PING_BUTTON, "Ping..."));
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, "DownLoad"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CDlgDownLoad::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgDownLoad::OnPing, this, IDC_PING_BUTTON);
}

bool CDlgDownLoad::TakeValues() { return CheckAddressField(this, Address()); }

void CDlgDownLoad::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

void CDlgDownLoad::OnPing(wxCommandEvent&) { PingGateway(this, Address()); }

}  // namespace velmora::tool
