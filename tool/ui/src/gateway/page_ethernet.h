#pragma once
// "Ethernet Setting": the gateway's current address, and the new address,
// mask and default gateway it is told to take.
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

#include "app/ui_strings.h"
#include "gateway/gateway_links.h"

namespace velmora::tool {

class CPageEthernet : public wxPanel {
public:
    // `enableApply` switches the sheet's Apply button.
    CPageEthernet(wxWindow* parent, CGatewayLinks& links, std::function<void(bool)> enableApply);

    static wxString Caption() { return UiLabel("Ethernet Setting"); }
    std::string CurrentAddress() const { return m_current->GetValue().utf8_string(); }
    bool IsEdited() const { return m_edited; }
    // The sheet's Apply: the current address becomes the document's.
    void Apply();
    // "Setting": sends the new address to the gateway at the current address.
    void SendSetting();

private:
    void ShowFields();
    void ClearEdited();

    CGatewayLinks& m_links;
    std::function<void(bool)> m_enableApply;
    wxTextCtrl* m_current;
    wxTextCtrl* m_new;
    wxTextCtrl* m_mask;
    wxTextCtrl* m_gateway;
    wxTextCtrl* m_dns;
    std::string m_currentAddress;
    bool m_edited = false;
    bool m_showing = false;
};

}  // namespace velmora::tool
