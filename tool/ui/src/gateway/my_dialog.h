#pragma once
// A dialog that Enter and Escape do not close, and that receives the
// datagrams of a UDP endpoint it owns.
#include <wx/dialog.h>

#include "upload/udp_broadcast_socket.h"

namespace velmora::tool {

class CMyDialog : public wxDialog, public client::IUdpReceiver {
public:
    CMyDialog(wxWindow* parent, wxWindowID id, const wxString& title);

private:
    void OnCharHook(wxKeyEvent& event);
};

}  // namespace velmora::tool
