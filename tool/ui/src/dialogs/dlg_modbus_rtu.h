#pragma once
// One Modbus RTU server's line: port, baud rate, data bits, stop bits, parity
// and whether it is enabled. An enabled server may not share its port with a
// serial channel of the project or with another enabled server.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "projectfile/project_settings.h"

namespace velmora::tool {

class CDlgModbusRTU : public wxDialog {
public:
    // The full name of the project's serial channel on a port index, if any.
    using SerialChannelFinder = std::function<std::optional<std::string>(int port)>;

    // number: 1, 2 or 3; servers: all three as they are now.
    CDlgModbusRTU(wxWindow* parent, int number, const std::array<CRtuServerSettings, CServerSettings::kRtuServerCount>& servers,
                  SerialChannelFinder findSerialChannel);

    const CRtuServerSettings& Values() const { return m_values; }
    // What OK does: takes the entered values; false (after saying why) when
    // the port is taken.
    bool TakeValues();

private:
    void EnableLine();
    void OnOk(wxCommandEvent& event);

    const int m_number;
    const std::array<CRtuServerSettings, CServerSettings::kRtuServerCount> m_servers;
    const SerialChannelFinder m_findSerialChannel;
    CRtuServerSettings m_values;
    wxStaticText* m_portLabel;
    wxChoice* m_port;
    wxChoice* m_baud;
    wxChoice* m_dataBits;
    wxChoice* m_stopBits;
    wxChoice* m_parity;
    wxCheckBox* m_enable;
};

}  // namespace velmora::tool
