/*
 * Walks the shown controls of a wxWidgets window and reports, as lines of text, its layout faults
 * or the texts it displays. Both walks begin with CollectShown, which flattens the window tree
 * into one list; the checks then append to a shared fault vector, so a run goes on after the first
 * fault. Text is measured in the control's font and compared with the control's current size, so
 * the window must be laid out beforehand. UntranslatedTexts takes two finished text lists and
 * pairs them by position, which works because the walk has a fixed order.
 */
#include "support/window_layout.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/ctrlsub.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

namespace velmora::testing {
namespace {

// Room a notebook tab, a one-line field and a button take beside their text
// (the theme's padding and border), and what the window manager's title bar
// (openbox: icon, iconify, maximize and close buttons, bold 8 pt text) needs
// beside the caption.
constexpr int kTabPadding = 36;
constexpr int kEntryPadding = 16;
constexpr int kButtonPadding = 16;
constexpr int kTitleBarButtons = 96;

// Decides two things: whether CollectShown looks below a window, and whether CheckOverlaps leaves
// the window out. A class not listed here counts as a leaf, and its children are not visited.
bool IsContainer(const wxWindow* window) {
    return dynamic_cast<const wxPanel*>(window) || dynamic_cast<const wxStaticBox*>(window) ||
           dynamic_cast<const wxBookCtrlBase*>(window) || dynamic_cast<const wxSplitterWindow*>(window);
}

// Gives for example: wxButton #5100 "OK". An empty label is left out together with its quotes.
std::string Describe(const wxWindow* window) {
    std::string text = wxString(window->GetClassInfo()->GetClassName()).utf8_string();
    text += " #" + std::to_string(window->GetId());
    const wxString label = window->GetLabel();
    if (!label.empty()) text += " \"" + label.utf8_string() + "\"";
    return text;
}

// A control at 10,20 that is 80 wide and 25 high reads (10,20 80x25).
std::string RectText(const wxRect& r) {
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height) + ")";
}

// Every shown window below `parent`, containers before their children; the
// insides of compound controls are theirs, not the window's.
void CollectShown(wxWindow* parent, std::vector<wxWindow*>& out) {
    for (wxWindow* child : parent->GetChildren()) {
        // A hidden child drops out with everything below it; a dialog among the children is a
        // window of its own, with its own layout.
        if (child->IsTopLevel() || !child->IsShown()) continue;
        out.push_back(child);
        if (IsContainer(child)) CollectShown(child, out);
    }
}

// The search starts at the parent, so a window is not its own ancestor.
bool IsAncestor(const wxWindow* ancestor, const wxWindow* window) {
    for (const wxWindow* w = window->GetParent(); w; w = w->GetParent())
        if (w == ancestor) return true;
    return false;
}

wxSize TextExtent(wxWindow* window, const wxString& text, const wxFont& font) {
    // The extent covers line breaks: the width of the widest line and the height of all lines
    // together. The font is set explicitly because the caption is measured in one that is not the
    // window's.
    wxClientDC dc(window);
    dc.SetFont(font);
    return dc.GetMultiLineTextExtent(text);
}

void CheckInsideParent(wxWindow* child, std::vector<std::string>& faults) {
    if (dynamic_cast<wxBookCtrlBase*>(child->GetParent())) return;  // the notebook places its pages
    // A child's rectangle is relative to its parent's client area, so that area starts at 0,0. In
    // a parent 100 wide, a child at x 30 and 80 wide would reach 110 and is reported.
    const wxRect area(wxPoint(0, 0), child->GetParent()->GetClientSize());
    if (!area.Contains(child->GetRect()))
        faults.push_back(Describe(child) + " " + RectText(child->GetRect()) + " lies outside its parent " +
                         Describe(child->GetParent()) + " " + RectText(area));
}

void CheckTextFits(wxWindow* window, std::vector<std::string>& faults) {
    if (auto* label = dynamic_cast<wxStaticText*>(window)) {
        // GetLabelText drops the mnemonic ampersands, which take no room on the screen. Height
        // counts here too, since a label can have several lines.
        const wxSize text = TextExtent(window, label->GetLabelText(), label->GetFont());
        if (text.x > label->GetSize().x || text.y > label->GetSize().y)
            faults.push_back(Describe(window) + " is " + RectText(window->GetRect()) + ", its text needs " +
                             std::to_string(text.x) + "x" + std::to_string(text.y));
    } else if (auto* button = dynamic_cast<wxButton*>(window)) {
        // A button text 60 wide needs 60 + 16 = 76, so a button of 75 is reported and one of 76
        // passes.
        const int text = TextExtent(window, button->GetLabelText(), button->GetFont()).x + kButtonPadding;
        if (text > button->GetSize().x)
            faults.push_back(Describe(window) + " is " + std::to_string(button->GetSize().x) + " wide, its text needs " +
                             std::to_string(text));
    } else if (dynamic_cast<wxCheckBox*>(window) || dynamic_cast<wxRadioButton*>(window)) {
        // The best size is cached; dropping it makes the toolkit measure the present label. It
        // includes the check mark or radio circle, so no padding constant is added.
        window->InvalidateBestSize();
        const wxSize best = window->GetBestSize();
        if (best.x > window->GetSize().x)
            faults.push_back(Describe(window) + " is " + std::to_string(window->GetSize().x) + " wide, its text needs " +
                             std::to_string(best.x));
    } else if (auto* field = dynamic_cast<wxTextCtrl*>(window); field && !field->IsMultiLine()) {
        // Only one-line fields come here, as a multi-line one can wrap or scroll its text.
        const int text = TextExtent(window, field->GetValue(), field->GetFont()).x + kEntryPadding;
        if (text > field->GetSize().x)
            faults.push_back(Describe(window) + " is " + std::to_string(field->GetSize().x) + " wide, its text \"" +
                             field->GetValue().utf8_string() + "\" needs " + std::to_string(text));
    } else if (auto* book = dynamic_cast<wxBookCtrlBase*>(window)) {
        // Tabs stand side by side, so their widths add up: three tabs with texts 50 wide need 3 *
        // (50 + 36) = 258.
        int tabs = 0;
        for (std::size_t page = 0; page < book->GetPageCount(); ++page)
            tabs += TextExtent(book, book->GetPageText(page), book->GetFont()).x + kTabPadding;
        if (tabs > book->GetSize().x)
            faults.push_back(Describe(window) + " is " + std::to_string(book->GetSize().x) + " wide, its tabs need " +
                             std::to_string(tabs));
    }
}

// Labels and controls of different branches drawn over each other.
void CheckOverlaps(const std::vector<wxWindow*>& shown, std::vector<std::string>& faults) {
    // Containers enclose their children and would overlap them by design, so only the other
    // controls are compared.
    std::vector<wxWindow*> leaves;
    std::copy_if(shown.begin(), shown.end(), std::back_inserter(leaves),
                 [](const wxWindow* w) { return !IsContainer(w); });
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        // Starting at i + 1 compares each pair once and no control with itself.
        for (std::size_t j = i + 1; j < leaves.size(); ++j) {
            if (IsAncestor(leaves[i], leaves[j]) || IsAncestor(leaves[j], leaves[i])) continue;
            // Screen coordinates make controls with different parents comparable. Controls that
            // merely touch do not intersect: one at x 0 and 50 wide ends at pixel 49, its
            // neighbour begins at 50.
            const wxRect a = leaves[i]->GetScreenRect();
            const wxRect b = leaves[j]->GetScreenRect();
            if (a.Intersects(b))
                faults.push_back(Describe(leaves[i]) + " " + RectText(a) + " overlaps " + Describe(leaves[j]) + " " +
                                 RectText(b));
        }
    }
}

// The window manager draws the caption, so the toolkit cannot tell its width; it is estimated with
// a font like the one in the title bar. A title 200 wide needs 200 + 96 = 296.
void CheckCaption(wxTopLevelWindow& window, std::vector<std::string>& faults) {
    wxFont bold(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    const int needed = TextExtent(&window, window.GetTitle(), bold).x + kTitleBarButtons;
    if (needed > window.GetSize().x)
        faults.push_back("caption \"" + window.GetTitle().utf8_string() + "\" needs " + std::to_string(needed) +
                         " of the title bar, the window is " + std::to_string(window.GetSize().x) + " wide");
}

void AddItemTexts(wxWindow* window, std::vector<std::string>& texts) {
    // The item interface is a second base class beside the window, which a dynamic_cast from
    // wxWindow can reach. It covers choices and combo boxes alike.
    if (auto* items = dynamic_cast<wxItemContainerImmutable*>(window)) {
        for (unsigned row = 0; row < items->GetCount(); ++row) texts.push_back(items->GetString(row).utf8_string());
    }
    // Columns and cells exist in report view only, so lists in other views are passed over.
    if (auto* list = dynamic_cast<wxListCtrl*>(window); list && list->InReportView()) AddListTexts(*list, texts);
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(window)) {
        for (std::size_t page = 0; page < book->GetPageCount(); ++page)
            texts.push_back(book->GetPageText(page).utf8_string());
    }
}

// GTK draws a stock button's text from its own catalog in the process
// locale, whatever label the toolkit keeps: such a button shows its stock
// id, which is the same in every language.
std::string ButtonText(wxButton& button) {
    using UseStock = int (*)(void*);
    // Looking the function up among the loaded libraries avoids a need for GTK's headers. If it is
    // not found, the pointer stays null and the label is used. The lookup runs once.
    static const auto useStock = reinterpret_cast<UseStock>(dlsym(RTLD_DEFAULT, "gtk_button_get_use_stock"));
    if (useStock && useStock(button.GetHandle())) return "stock button " + std::to_string(button.GetId());
    return button.GetLabel().utf8_string();
}

// Tries the whole text first, so a name with spaces or digits can match as it stands, then word by
// word. With "PLC" and "ms" as names, "PLC 12 ms" passes, while "PLC stopped" fails at its second
// word.
bool IsName(const std::string& text, const std::set<std::string>& names) {
    if (names.count(text)) return true;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
        // No letter at this position: digits, spaces and punctuation are stepped over and need no
        // entry among the names.
        if (end == i) {
            ++i;
            continue;
        }
        if (!names.count(text.substr(i, end - i))) return false;
        i = end;
    }
    // Also reached by a text without any letters, such as "12 %", and by an empty one.
    return true;
}

}  // namespace

void AddListTexts(wxListCtrl& list, std::vector<std::string>& texts) {
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        wxListItem item;
        // The mask goes in before the call, because GetColumn fills in only the fields it asks
        // for.
        item.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(column, item);
        texts.push_back(item.GetText().utf8_string());
    }
    for (long row = 0; row < list.GetItemCount(); ++row) {
        for (int column = 0; column < list.GetColumnCount(); ++column)
            texts.push_back(list.GetItemText(row, column).utf8_string());
    }
}

std::vector<std::string> LayoutFaults(wxTopLevelWindow& window) {
    std::vector<wxWindow*> shown;
    CollectShown(&window, shown);
    std::vector<std::string> faults;
    // The order of the lines is fixed: the caption, then each control's own faults, then the
    // overlapping pairs.
    CheckCaption(window, faults);
    for (wxWindow* child : shown) {
        CheckInsideParent(child, faults);
        CheckTextFits(child, faults);
    }
    CheckOverlaps(shown, faults);
    return faults;
}

std::vector<std::string> ShownTexts(wxTopLevelWindow& window) {
    std::vector<wxWindow*> shown;
    CollectShown(&window, shown);
    // The caption comes first, so index 0 is the title in both lists that UntranslatedTexts
    // compares.
    std::vector<std::string> texts{window.GetTitle().utf8_string()};
    for (wxWindow* child : shown) {
        // Field contents are left out by not naming wxTextCtrl here. The label keeps its mnemonic
        // ampersand, so a text differing only in that counts as different.
        const bool labelled = dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child) ||
                              dynamic_cast<wxRadioButton*>(child) || dynamic_cast<wxStaticBox*>(child);
        if (labelled) texts.push_back(child->GetLabel().utf8_string());
        if (auto* button = dynamic_cast<wxButton*>(child)) texts.push_back(ButtonText(*button));
        AddItemTexts(child, texts);
    }
    return texts;
}

std::vector<std::string> UntranslatedTexts(const std::vector<std::string>& english,
                                           const std::vector<std::string>& translated,
                                           const std::set<std::string>& names) {
    // With different lengths the positions no longer belong together, and a comparison would
    // report unrelated texts. The single line reads for example "12 texts in English, 11
    // translated".
    if (english.size() != translated.size())
        return {std::to_string(english.size()) + " texts in English, " + std::to_string(translated.size()) +
                " translated"};
    std::vector<std::string> same;
    for (std::size_t i = 0; i < english.size(); ++i) {
        if (english[i] == translated[i] && !IsName(english[i], names)) same.push_back(english[i]);
    }
    return same;
}

}  // namespace velmora::testing
