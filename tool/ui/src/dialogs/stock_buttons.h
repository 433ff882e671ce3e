#pragma once
// Stock buttons (OK, Cancel, Apply, Close...) in the tool's language: GTK
// draws a stock button's text from its own catalog in the process locale, so
// the buttons take their texts from the tool's catalog instead.
#include <wx/string.h>
#include <wx/defs.h>

class wxWindow;

namespace velmora::tool {

// The text of a stock button (wxID_OK, wxID_YES...) without its mnemonic.
wxString StockButtonLabel(wxWindowID id);

// Labels every stock button among the window's children.
void LabelStockButtons(wxWindow& window);

}  // namespace velmora::tool
