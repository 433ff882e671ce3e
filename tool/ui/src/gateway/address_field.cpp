#include "gateway/address_field.h"

#include <wx/msgdlg.h>

#include "app/ui_strings.h"
#include "common/ipv4_text.h"

namespace velmora::tool {

bool CheckAddressField(wxWindow* parent, const std::string& address) {
    if (IsDottedIPv4(address)) return true;
    const wxString text = address.empty() ? UiText(IDS_INPUT_IP) : UiFormat(IDS_NOT_IPV4, {address});
    wxMessageBox(text, parent->GetLabel(), wxOK | wxICON_EXCLAMATION, parent);
    return false;
}

}  // namespace velmora::tool
