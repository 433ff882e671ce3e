#pragma once
// Stock buttons (OK, Cancel, Apply, Close...) in the tool's language: GTK
// draws a stock button's text from its own catalog in the process locale, so
// the buttons take their texts from the tool's catalog instead.
class wxWindow;

namespace velmora::tool {

// Labels every stock button among the window's children.
void LabelStockButtons(wxWindow& window);

}  // namespace velmora::tool
