#pragma once
// The gateway settings property sheet: Ethernet, Time, Firmware and System
// pages; Apply takes the Ethernet page's current address.
#include <wx/propdlg.h>

#include "gateway/gateway_links.h"
#include "gateway/page_ethernet.h"
#include "gateway/page_firmware.h"
#include "gateway/page_system_time.h"
#include "gateway/system_page.h"

namespace velmora::tool {

class COptionPropSheet : public wxPropertySheetDialog {
public:
    // `userNumber` 1 opens the System page in the service mode.
    COptionPropSheet(wxWindow* parent, CGatewayLinks& links, int userNumber, const wxString& caption);

    CPageEthernet& Ethernet() { return *m_ethernet; }
    CPageSystemTime& Time() { return *m_time; }
    CPageFirmware& Firmware() { return *m_firmware; }
    CSystemPage& System() { return *m_system; }

private:
    CPageEthernet* m_ethernet;
    CPageSystemTime* m_time;
    CPageFirmware* m_firmware;
    CSystemPage* m_system;
};

}  // namespace velmora::tool
