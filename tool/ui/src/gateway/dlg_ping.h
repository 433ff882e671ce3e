#pragma once
// "Ping Gateway": what the ping program printed, and the ping button's action
// that the upload, download and Ethernet dialogs share.
#include <wx/dialog.h>

#include <string>

namespace velmora::tool {

class CDlgPing : public wxDialog {
public:
    CDlgPing(wxWindow* parent, const std::string& output);
};

// Pings the address and shows the output; an empty address, an option or
// anything but an address or host name is refused with a message.
void PingGateway(wxWindow* parent, const std::string& address);

}  // namespace velmora::tool
