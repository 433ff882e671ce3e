/*
 * Gives the editing dialogs their common checks, field readers, layout steps and stored defaults.
 * The checks and readers show their own message through ShowRefusal and report failure in the
 * result, so a caller only has to stop and leave its dialog open. The free-name functions change
 * no tag: they index the texts in use and return an adjusted copy. CDialogProfile holds just a
 * section name, and its reads and writes go straight to the profile store.
 */
#include "dialogs/node_dialog_support.h"

#include <wx/toplevel.h>

#include <memory>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/number_text.h"
#include "common/profile_store.h"
#include "log/system_beep.h"
#include "tag/tag_item.h"
#include "tag/tag_list.h"
#include "tag/tag_text_index.h"
#include "dialogs/stock_buttons.h"
#include "dialogs/text_widths.h"
#include "text/control_characters.h"

namespace velmora::tool {

void ShowRefusal(wxWindow* dialog, const wxString& text) {
    UiMessageBox(text, "Velmora", wxOK | wxICON_EXCLAMATION, dialog);
}

// The first failing check ends the test, so one message appears at most: "a.b" gets the dots
// message and is not searched for control characters. The keyboard focus is left to the caller.
bool CheckNameText(wxWindow* dialog, const std::string& name, int emptyId) {
    if (name.empty()) {
        ShowRefusal(dialog, UiText(emptyId));
        return false;
    }
    if (name.find('.') != std::string::npos) {
        ShowRefusal(dialog, UiText(IDS_NAME_HAS_DOTS));
        return false;
    }
    return CheckTextField(dialog, "Name", name);
}

bool CheckTextField(wxWindow* dialog, std::string_view field, const std::string& text) {
    if (!HasControlCharacter(text)) return true;
    SystemBeep();
    ShowRefusal(dialog, Wx(ControlCharacterRefusal(field)));
    return false;
}

// The focus is set twice on purpose: at once, and again after the dialog has become active,
// because the activation may move it away. The field must live as long as its top-level window can
// be activated, since the handler bound below keeps a reference to it.
bool RefuseUnusable(wxWindow* dialog, wxWindow& field, bool usable, int messageId) {
    if (usable) return true;
    SystemBeep();
    ShowRefusal(dialog, UiText(messageId));
    field.SetFocus();
    // A control without a text part loses the keyboard again to the button
    // when the window manager gives the dialog its focus back after the
    // message, which on a loaded desktop comes later than the next idle time.
    auto* top = wxDynamicCast(wxGetTopLevelParent(&field), wxTopLevelWindow);
    // An active window may send no further activation event, so waiting for one could leave the
    // field without the keyboard; the queued call is enough here.
    if (top == nullptr || top->IsActive()) {
        field.CallAfter([&field] { field.SetFocus(); });
        return false;
    }
    // The handler stays bound after it has run. The shared flag limits it to the first activation;
    // without it, each later return to the dialog would pull the focus back to this field.
    auto pending = std::make_shared<bool>(true);
    top->Bind(wxEVT_ACTIVATE, [&field, pending](wxActivateEvent& event) {
        // Skipping lets the toolkit do its own activation work, and the queued SetFocus then runs
        // after it.
        event.Skip();
        if (!event.GetActive() || !*pending) return;
        *pending = false;
        field.CallAfter([&field] { field.SetFocus(); });
    });
    return false;
}

bool CheckNameUnique(wxWindow* dialog, bool duplicate) {
    if (duplicate) ShowRefusal(dialog, UiText(IDS_NAME_EXISTS));
    return !duplicate;
}

namespace {

// The text made free among the texts that `textOf` gives the tags it selects.
template <class TextOf>
std::string FreeText(std::string text, const CTagList& tags, TextOf textOf) {
    CTagTextIndex taken;
    for (CTagItem* tag : tags) {
        // A null from textOf leaves the tag out of the index, so its text does not count as taken.
        if (const std::string* other = textOf(*tag)) taken.Add(*other, tag);
    }
    taken.MakeUnique(text);
    return text;
}

}  // namespace

std::string FreeTagName(std::string name, const CTagList& tags) {
    return FreeText(std::move(name), tags, [](const CTagItem& tag) { return &tag.Name; });
}

std::string FreeTagAddress(std::string address, int registerId, const CTagList& tags) {
    return FreeText(std::move(address), tags, [registerId](const CTagItem& tag) {
        // An address is taken only within its own register kind: a tag with the same address under
        // another RegisterID does not force a new number.
        return tag.RegisterID == registerId ? &tag.Address : nullptr;
    });
}

// Both bounds are allowed values: with 0 and 255, "255" is read and "256" is refused. The bounds
// must themselves fit an int, because the accepted value is narrowed to one.
std::optional<int> ReadIntField(wxWindow* dialog, wxTextCtrl& field, long long min, long long max) {
    const std::optional<long long> value = ParseInteger(Utf8(field.GetValue()));
    if (!value || *value < min || *value > max) {
        ShowRefusal(dialog, UiFormat(IDS_INTEGER_RANGE, {std::to_string(min), std::to_string(max)}));
        field.SetFocus();
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

std::optional<double> ReadDoubleField(wxWindow* dialog, wxTextCtrl& field) {
    const std::optional<double> value = ParseDouble(Utf8(field.GetValue()));
    if (!value) {
        ShowRefusal(dialog, UiText(IDS_ENTER_NUMBER));
        field.SetFocus();
    }
    return value;
}

wxArrayString TextList(std::initializer_list<const char*> texts) {
    wxArrayString list;
    for (const char* text : texts) list.Add(UiLabel(text));
    return list;
}

// An item's index equals its number: last = 3 gives four items, "0" to "3". A negative last gives
// an empty list.
wxArrayString NumberList(int last) {
    wxArrayString list;
    for (int n = 0; n <= last; ++n) list.Add(wxString::Format("%d", n));
    return list;
}

void AddGridRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, wxWindow* control,
                wxStaticText** labelOut) {
    auto* text = new wxStaticText(parent, wxID_STATIC, label);
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
    if (labelOut) *labelOut = text;
}

void FinishDialogLayout(wxDialog* dialog, wxSizer* body) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(body, 1, wxEXPAND | wxALL, 12);
    sizer->Add(dialog->CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    LabelStockButtons(*dialog);
    dialog->SetSizerAndFit(sizer);
    // Widening comes last because the fit sets the dialog's size from its contents alone.
    WidenForCaption(*dialog);
}

// Numbers are stored as unsigned 32-bit values and cast back here, so a negative one survives: -1
// is written as 4294967295 and read as -1.
int CDialogProfile::ReadInt(std::string_view name, int defaultValue) const {
    return static_cast<int>(
        ReadRegDword(kToolCompany, kToolApplication, m_section, name, static_cast<uint32_t>(defaultValue)));
}

std::string CDialogProfile::ReadText(std::string_view name, std::string_view defaultValue) const {
    return ReadRegString(kToolCompany, kToolApplication, m_section, name, defaultValue);
}

void CDialogProfile::WriteInt(std::string_view name, int value) const {
    WriteRegDword(kToolCompany, kToolApplication, m_section, name, static_cast<uint32_t>(value));
}

void CDialogProfile::WriteText(std::string_view name, std::string_view text) const {
    WriteRegString(kToolCompany, kToolApplication, m_section, name, text);
}

}  // namespace velmora::tool
