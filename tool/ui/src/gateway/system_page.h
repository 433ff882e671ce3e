#pragma once
// "System": the gateway's memory use, refreshed every 5 s while shown, and
// the reboot and configuration-file actions.
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/ui_strings.h"
#include "gateway/gateway_links.h"
#include "gateway/system_actions.h"

namespace velmora::tool {

class CSystemPage : public wxPanel {
public:
    // Mode 1 is the service account's.
    CSystemPage(wxWindow* parent, CGatewayLinks& links, int mode);
    ~CSystemPage() override;

    static wxString Caption() { return UiLabel("System"); }
    // Reads and shows the memory figures; false when the call failed.
    bool ReadMemory();
    // A button's action: its question, SetCommand, the log line, and the reboot that may follow.
    void RunAction(SystemButton button);
    bool IsRefreshing() const { return m_timer.IsRunning(); }

private:
    void SendCommand(const SystemAction& action);

    CGatewayLinks& m_links;
    const bool m_serviceMode;
    wxTextCtrl* m_load;
    wxTextCtrl* m_total;
    wxTextCtrl* m_used;
    wxTimer m_timer;
};

}  // namespace velmora::tool
