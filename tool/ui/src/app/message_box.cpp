/*
 * Shows a message box whose buttons carry the tool's own labels and answers with the same flags as
 * wxMessageBox.
 */
#include "app/message_box.h"

#include "dialogs/stock_buttons.h"

namespace velmora::tool {

int UiMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
    // The icon wxMessageBox chooses when the style names none.
    if (!(style & wxICON_MASK)) style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
    wxMessageDialog box(parent, message, caption, style);
    box.SetOKLabel(StockButtonLabel(wxID_OK));
    box.SetYesNoCancelLabels(StockButtonLabel(wxID_YES), StockButtonLabel(wxID_NO), StockButtonLabel(wxID_CANCEL));
    // ShowModal answers with button ids such as wxID_YES, while callers compare with wxYES; other
    // results become wxCANCEL.
    switch (box.ShowModal()) {
        case wxID_OK:
            return wxOK;
        case wxID_YES:
            return wxYES;
        case wxID_NO:
            return wxNO;
        default:
            return wxCANCEL;
    }
}

}  // namespace velmora::tool
