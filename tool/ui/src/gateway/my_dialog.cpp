/*
 * Hooks keys ahead of the focused control: Enter and Escape end here, while Skip passes other keys
 * on to their normal handling.
 */
#include "gateway/my_dialog.h"

namespace velmora::tool {

CMyDialog::CMyDialog(wxWindow* parent, wxWindowID id, const wxString& title) : wxDialog(parent, id, title) {
    Bind(wxEVT_CHAR_HOOK, &CMyDialog::OnCharHook, this);
}

void CMyDialog::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_ESCAPE: return;  // swallowed
    default: event.Skip();
    }
}

}  // namespace velmora::tool
