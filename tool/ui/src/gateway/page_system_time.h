#pragma once
// "Time": the gateway's clock and clock-synchronisation interval beside the
// PC's clock, read from and written to the gateway.
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <optional>

#include "app/ui_strings.h"
#include "gateway/gateway_links.h"

namespace velmora::tool {

class CPageSystemTime : public wxPanel {
public:
    CPageSystemTime(wxWindow* parent, CGatewayLinks& links);
    ~CPageSystemTime() override;

    static wxString Caption() { return UiLabel("Time"); }
    // The interval field; none when it holds no whole number.
    std::optional<int> UpdateInterval() const;
    // "Read" and "Write".
    void ReadGatewayTime();
    void WriteGatewayTime();
    // The timer's step: the PC's local time into its field.
    void ShowPcTime();

private:
    CGatewayLinks& m_links;
    wxTextCtrl* m_gatewayTime;
    wxTextCtrl* m_interval;
    wxTextCtrl* m_pcTime;
    wxTimer m_timer;
};

}  // namespace velmora::tool
