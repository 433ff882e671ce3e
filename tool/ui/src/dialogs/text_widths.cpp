#include "dialogs/text_widths.h"

#include <wx/bookctrl.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace velmora::tool {
namespace {

// Beside the caption, a title bar holds the window icon and the iconify,
// maximize and close buttons; beside their text, a tab and a field hold
// their padding.
constexpr int kTitleBarButtons = 128;
constexpr int kTabPadding = 48;
constexpr int kFieldPadding = 24;

int TextWidth(wxWindow& window, const wxString& text, const wxFont& font) {
    wxClientDC dc(&window);
    dc.SetFont(font);
    return dc.GetTextExtent(text).x;
}

}  // namespace

void WidenForCaption(wxTopLevelWindow& window) {
    const int needed = TextWidth(window, window.GetTitle(), window.GetFont().Bold()) + kTitleBarButtons;
    const wxSize size = window.GetSize();
    if (size.x >= needed) return;
    window.SetMinSize(wxSize(needed, window.GetMinSize().y));
    window.SetSize(wxSize(needed, size.y));
}

void FitText(wxTextCtrl& field, const wxString& widest) {
    field.SetMinSize(wxSize(TextWidth(field, widest, field.GetFont()) + kFieldPadding, field.GetMinSize().y));
}

void WidenForTabs(wxBookCtrlBase& book) {
    int tabs = 0;
    for (std::size_t page = 0; page < book.GetPageCount(); ++page)
        tabs += TextWidth(book, book.GetPageText(page), book.GetFont()) + kTabPadding;
    book.SetMinSize(wxSize(std::max(tabs, book.GetMinSize().x), book.GetMinSize().y));
}

}  // namespace velmora::tool
