/*
 * Edits a single port number and closes on OK only when TakeValues accepts it. Until then m_port
 * keeps the value given to the constructor, so Port() is unchanged after a refusal or Cancel.
 */
#include "dialogs/dlg_modbus_tcp.h"

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/one_field_layout.h"

namespace velmora::tool {
namespace {

constexpr unsigned kWebPort = 80;
constexpr unsigned kMaxPort = 65535;

}  // namespace

CDlgModbusTCP::CDlgModbusTCP(wxWindow* parent, unsigned port)
    : wxDialog(parent, IDD_MODBUS_TCP, UiLabel("Modbus TCP Server Setting")), m_port(port) {
    m_portText = new wxTextCtrl(this, IDC_TCP_PORT, wxString::Format("%u", port));
    m_portText->SetMaxLength(5);
    LayOutOneField(*this, UiLabel("Port:"), m_portText);
    Bind(wxEVT_BUTTON, &CDlgModbusTCP::OnOk, this, wxID_OK);
}

bool CDlgModbusTCP::TakeValues() {
    unsigned long port = 0;
    // The five characters the field allows still admit 99999, hence the upper bound. Empty or
    // non-numeric text fails in ToULong, and port is left out of m_port until both checks pass.
    if (!m_portText->GetValue().ToULong(&port) || port == 0 || port > kMaxPort) {
        UiMessageBox(UiText(IDS_PORT_NOT_NUMBER), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        m_portText->SetFocus();
        return false;
    }
    if (port == kWebPort) {
        UiMessageBox(UiText(IDS_PORT_KEPT_FOR_WEB), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        m_portText->SetFocus();
        return false;
    }
    m_port = static_cast<unsigned>(port);
    return true;
}

void CDlgModbusTCP::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
