#pragma once
// "Firmware": the gateway's firmware name and version.
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "app/ui_strings.h"
#include "gateway/gateway_links.h"

namespace velmora::tool {

class CPageFirmware : public wxPanel {
public:
    CPageFirmware(wxWindow* parent, CGatewayLinks& links);

    static wxString Caption() { return UiLabel("Firmware"); }
    // "Refresh".
    void ReadFirmware();

private:
    CGatewayLinks& m_links;
    wxTextCtrl* m_name;
};

}  // namespace velmora::tool
