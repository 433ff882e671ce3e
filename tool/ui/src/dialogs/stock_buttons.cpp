#include "dialogs/stock_buttons.h"

#include <wx/button.h>
#include <wx/utils.h>
#include <wx/stockitem.h>

namespace velmora::tool {

wxString StockButtonLabel(wxWindowID id) { return wxStripMenuCodes(wxGetStockLabel(id), wxStrip_Menu); }

void LabelStockButtons(wxWindow& window) {
    for (wxWindow* child : window.GetChildren()) {
        LabelStockButtons(*child);
        auto* button = dynamic_cast<wxButton*>(child);
        if (!button || !wxIsStockID(button->GetId())) continue;
        // Only a button that shows the stock text ("DownLoad" on wxID_OK keeps
        // its own). The text without its mnemonic is not taken for the stock
        // label, so GTK draws it as it stands.
        if (!wxIsStockLabel(button->GetId(), button->GetLabel())) continue;
        button->SetLabel(StockButtonLabel(button->GetId()));
    }
}

}  // namespace velmora::tool
