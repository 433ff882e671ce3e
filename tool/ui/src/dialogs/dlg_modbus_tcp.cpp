#include "dialogs/dlg_modbus_tcp.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"

namespace velmora::tool {
namespace {

constexpr unsigned kWebPort = 80;
constexpr unsigned kMaxPort = 65535;

}  // namespace

CDlgModbusTCP::CDlgModbusTCP(wxWindow* parent, unsigned port)
    : wxDialog(parent, IDD_MODBUS_TCP, "Modbus TCP Server Setting"), m_port(port) {
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    fields->Add(new wxStaticText(this, wxID_STATIC, "Port:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    m_portText = new wxTextCtrl(this, IDC_TCP_PORT, wxString::Format("%u", port));
    m_portText->SetMaxLength(5);
    fields->Add(m_portText, 1);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CDlgModbusTCP::OnOk, this, wxID_OK);
}

bool CDlgModbusTCP::TakeValues() {
    unsigned long port = 0;
    if (!m_portText->GetValue().ToULong(&port) || port == 0 || port > kMaxPort) {
        wxMessageBox(UiText(IDS_PORT_NOT_NUMBER), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    if (port == kWebPort) return false;
    m_port = static_cast<unsigned>(port);
    return true;
}

void CDlgModbusTCP::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
