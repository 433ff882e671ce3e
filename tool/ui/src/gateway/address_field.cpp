/*
 * Checks a typed gateway address for the dialogs and explains a refusal in a box titled like the
 * calling window.
 */
#include "gateway/address_field.h"

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/ipv4_text.h"

namespace velmora::tool {

bool CheckAddressField(wxWindow* parent, const std::string& address) {
    if (IsDottedIPv4(address)) return true;
    const wxString text = address.empty() ? UiText(IDS_INPUT_IP) : UiFormat(IDS_NOT_IPV4, {address});
    UiMessageBox(text, parent->GetLabel(), wxOK | wxICON_EXCLAMATION, parent);
    return false;
}

}  // namespace velmora::tool
