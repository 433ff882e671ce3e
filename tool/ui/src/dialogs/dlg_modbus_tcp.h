#pragma once
// The Modbus TCP server's port. Port 80 belongs to the web server: OK with it
// keeps the dialog open.
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace velmora::tool {

class CDlgModbusTCP : public wxDialog {
public:
    CDlgModbusTCP(wxWindow* parent, unsigned port);

    unsigned Port() const { return m_port; }
    // What OK does: takes the entered port; false when it is not accepted.
    bool TakeValues();

private:
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* m_portText;
    unsigned m_port;
};

}  // namespace velmora::tool
