/*
 * Holds a script's fields in controls, with m_values as the last accepted set. SetValues fills the
 * controls from a given set; TakeValues checks the controls and stores them in m_values after the
 * last check has passed. The time of day goes its own way: ApplyExecuteType puts it into the
 * picker and ReadTime fetches it, so a caller that wants the time must call ReadTime besides
 * TakeValues. The insert buttons and pickers hand their text to the script editor, which also
 * supplies the document, the edited script and the text for the syntax check.
 */
#include "script/dlg_command.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/ascii_case.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/node_dialog_support.h"
#include "document/doc.h"
#include "script/dlg_browser.h"
#include "script/dlg_js_keyboard.h"
#include "script/dlg_javascript.h"
#include "script/dlg_select_function.h"
#include "dialogs/dlg_variables.h"
#include "scriptcheck/script_syntax_check.h"
#include "text/unique_name.h"

namespace velmora::tool {

namespace {

// One insert button: its window id, its face and the text it inserts. The pointers refer to string
// literals, so a copied entry stays valid.
struct InsertButton {
    int id;
    const char* label;
    const char* text;
};

// Room an insert button keeps beside its text.
constexpr int kInsertButtonPadding = 16;

// Code templates, then operators, each with the text it inserts.
constexpr InsertButton kTemplates[] = {
    {1006, "if", "if()\r\n{\r\n\r\n}"},
    {1007, "else", "else\r\n{\r\n\r\n}"},
    {1008, "else if", "else if()\r\n{\r\n\r\n}"},
    {1009, "switch", "switch()\r\n{\r\ncase :\r\nbreak;\r\n}"},
    {1010, "while", "while()\r\n{\r\n\r\n}"},
    {1011, "for", "for()\r\n{\r\n\r\n}"},
    {1012, "var", "var "},
};
// The buttons stand in array order, which is not the order of the ids, so an id cannot be worked
// out from a position.
constexpr InsertButton kOperators[] = {
    {1013, ">", "> "},   {1014, "<", "< "},   {1015, ">=", ">= "}, {1016, "<=", "<= "}, {1018, "==", "== "},
    {1019, "||", "|| "}, {1021, "&&", "&& "}, {1026, "|", "| "},   {1027, "&", "& "},   {1028, ">>", ">> "},
    {1029, "<<", "<< "}, {1030, "^", "^ "},   {1031, "~", "~ "},   {1025, "=", "= "},   {1017, "+", "+ "},
    {1022, "-", "- "},   {1023, "*", "* "},   {1024, "/", "/ "},   {1020, "//", "// "}, {1032, ";", "; "},
    {1033, "\"\"", "\"\" "},
};

// Each set is a label and its field. ShowExecuteControls takes arrays of exactly two ids, so a
// third control means changing its parameter too.
const int kCycleControls[] = {IDC_JS_CYCLE_LABEL, IDC_JS_CYCLE};
const int kTagControls[] = {IDC_JS_TAG_LABEL, IDC_JS_TAG_NAME};
const int kTimeControls[] = {IDC_JS_TIME_LABEL, IDC_JS_TIME};

// "H:M:S" into its three numbers; false unless all three are in range.
bool ParseTimeText(const std::string& text, int& hour, int& minute, int& second) {
    // Numbers need no leading zeros: "7:5:09" gives 7, 5 and 9. from_chars skips no blanks, so "
    // 7:5:09" is refused. The outputs are also written when a number is out of range, so a caller
    // may use them only after true.
    int parts[3] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, error] = std::from_chars(at, end, parts[i]);
        // The first two numbers must be followed by a colon: "12:30" fails at the second number
        // because the text ends there.
        if (error != std::errc() || (i < 2 && (next == end || *next != ':'))) return false;
        at = i < 2 ? next + 1 : next;
    }
    hour = parts[0];
    minute = parts[1];
    second = parts[2];
    // Comparing with the end refuses trailing text such as "12:30:00x", and the lower bounds
    // refuse the minus sign that from_chars accepts.
    return at == end && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

}  // namespace

// Whole runs of the quote are cut from both ends, while quotes inside stay. The order matters:
// "'Tag'" loses the double quotes first and then the single ones, giving Tag, but with the single
// quotes outermost the inner double quotes remain. A text of nothing but quotes becomes empty.
std::string StripTagQuotes(const std::string& text) {
    auto strip = [](const std::string& from, char quote) {
        const size_t first = from.find_first_not_of(quote);
        if (first == std::string::npos) return std::string();
        return from.substr(first, from.find_last_not_of(quote) - first + 1);
    };
    return strip(strip(text, '"'), '\'');
}

// Runs inside the editor dialog's constructor, when the document and script are already set but
// the text control does not exist yet. Nothing on this path may insert text or read the script
// text.
CDlgCommand::CDlgCommand(CDlgJavaScript& editor) : wxPanel(&editor, IDC_JS_COMMAND), m_editor(editor) {
    // A new script is offered a name no other script has.
    if (!m_editor.Script()) {
        MakeUniqueText(m_values.name, [this](std::string_view name) { return NameTakenByOther(std::string(name)); });
    }
    CreateControls();
    ShowExecuteControls(m_values.executeType);
}

void CDlgCommand::CreateControls() {
    auto* fields = new wxFlexGridSizer(4, wxSize(8, 4));
    auto label = [this, fields](int id, const char* text) {
        fields->Add(new wxStaticText(this, id, UiLabel(text)), 0, wxALIGN_CENTER_VERTICAL);
    };
    label(wxID_STATIC, "Name:");
    m_name = new wxTextCtrl(this, IDC_JS_NAME, m_values.name);
    fields->Add(m_name, 1, wxEXPAND);
    label(wxID_STATIC, "Execute Type:");
    // The position in this list is stored as the execute type and compared with the kScript
    // constants, so the order must stay the same as theirs.
    const wxString types[] = {UiLabel("Cycle"), UiLabel("Change"), UiLabel("AtTime")};
    m_executeType = new wxChoice(this, IDC_JS_EXECUTE_TYPE, wxDefaultPosition, wxDefaultSize, 3, types);
    m_executeType->SetSelection(m_values.executeType);
    fields->Add(m_executeType, 1, wxEXPAND);
    label(wxID_STATIC, "Description:");
    m_description = new wxTextCtrl(this, IDC_JS_DESCRIPTION, m_values.description);
    fields->Add(m_description, 1, wxEXPAND);
    // The three trigger fields share one place; the execute type shows one.
    auto* trigger = new wxBoxSizer(wxHORIZONTAL);
    trigger->Add(new wxStaticText(this, IDC_JS_CYCLE_LABEL, UiLabel("Execute Cycle(ms):")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_cycle = new wxTextCtrl(this, IDC_JS_CYCLE, std::to_string(m_values.cycle));
    trigger->Add(m_cycle, 1);
    trigger->Add(new wxStaticText(this, IDC_JS_TAG_LABEL, UiLabel("Tag Name:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_tagName = new wxTextCtrl(this, IDC_JS_TAG_NAME, "");
    trigger->Add(m_tagName, 1);
    trigger->Add(new wxStaticText(this, IDC_JS_TIME_LABEL, UiLabel("OnTime:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_time = new wxTimePickerCtrl(this, IDC_JS_TIME);
    trigger->Add(m_time, 1);
    // An empty cell in the label column, so that the trigger fields land in the fourth column,
    // under the execute type.
    fields->AddSpacer(0);
    fields->Add(trigger, 1, wxEXPAND);
    fields->AddGrowableCol(1);
    fields->AddGrowableCol(3);

    auto buttonRow = [this](std::initializer_list<InsertButton> buttons) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (const InsertButton& b : buttons) {
            // EscapeMnemonics doubles each ampersand, since a single one would mark a shortcut key
            // and vanish from "&" and "&&". The width below is measured on the unescaped label, as
            // the user sees it.
            const wxString label = wxString::FromUTF8(b.label);
            auto* button = new wxButton(this, b.id, wxControl::EscapeMnemonics(label), wxDefaultPosition, wxDefaultSize,
                                        wxBU_EXACTFIT);
            button->SetMinSize(wxSize(button->GetTextExtent(label).x + kInsertButtonPadding, -1));
            // The handler keeps its own copy, because the initializer list that b belongs to is
            // gone by the time of a click.
            const std::string text = b.text;
            button->Bind(wxEVT_BUTTON, [this, text](wxCommandEvent&) { Insert(text); });
            row->Add(button, 0, wxRIGHT, 2);
        }
        return row;
    };
    auto* templates = buttonRow({kTemplates[0], kTemplates[1], kTemplates[2], kTemplates[3], kTemplates[4],
                                 kTemplates[5], kTemplates[6]});
    const struct {
        int id;
        const char* label;
        void (CDlgCommand::*handler)(wxCommandEvent&);
    } dialogs[] = {
        {IDC_JS_KEYBOARD, "KeyBoard...", &CDlgCommand::OnKeyboard},
        {IDC_JS_FUNCTION, "Function...", &CDlgCommand::OnFunction},
        {IDC_JS_INTERNAL_TAG, "Internal Tag...", &CDlgCommand::OnInternalTag},
        {IDC_JS_EXTERNAL_TAG, "External Tag...", &CDlgCommand::OnExternalTag},
    };
    templates->AddStretchSpacer();
    for (const auto& d : dialogs) {
        templates->Add(new wxButton(this, d.id, UiLabel(d.label)), 0, wxLEFT, 2);
        // Bound on the panel by id: a button's command event travels up to its parent when the
        // button itself does not handle it.
        Bind(wxEVT_BUTTON, d.handler, this, d.id);
    }
    auto* check = new wxButton(this, IDC_JS_SYNTAX_CHECK, UiLabel("Syntax Check"));
    check->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (SyntaxCheck()) UiMessageBox(UiText(IDS_JS_SYNTAX_VALID), "JavaScript", wxOK | wxICON_INFORMATION, this);
    });
    templates->Add(check, 0, wxLEFT, 2);
    auto* operators = new wxBoxSizer(wxHORIZONTAL);
    for (const InsertButton& b : kOperators) operators->Add(buttonRow({b}), 0);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 4);
    sizer->Add(templates, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    sizer->Add(operators, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(sizer);

    m_executeType->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowExecuteControls(m_executeType->GetSelection()); });
}

void CDlgCommand::ShowExecuteControls(int type) {
    // An unknown type, such as wxNOT_FOUND from an empty choice, leaves the visible pair as it
    // was.
    if (type < kScriptCycle || type > kScriptAtTime) return;
    auto show = [this](const int (&ids)[2], bool on) {
        for (int id : ids) FindWindow(id)->Show(on);
    };
    show(kCycleControls, type == kScriptCycle);
    show(kTagControls, type == kScriptChange);
    show(kTimeControls, type == kScriptAtTime);
    // Hidden controls take no room in a sizer, so the new pair moves into place only after a fresh
    // layout.
    Layout();
}

void CDlgCommand::ApplyExecuteType() {
    ShowExecuteControls(m_values.executeType);
    int hour = 0, minute = 0, second = 0;
    // When the text is empty or does not parse, the picker keeps the time it already shows.
    if (m_values.executeType == kScriptAtTime && !m_values.timeText.empty() &&
        ParseTimeText(m_values.timeText, hour, minute, second)) {
        m_time->SetTime(hour, minute, second);
    }
}

void CDlgCommand::ReadTime() {
    int hour = 0, minute = 0, second = 0;
    m_time->GetTime(&hour, &minute, &second);
    char text[40];
    // Padded to two digits, so 7, 5 and 9 become "07:05:09", which ParseTimeText reads back. Three
    // 32-bit numbers of up to 11 characters, two colons and the end mark need 36 of the 40 bytes.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    m_values.timeText = text;
}

void CDlgCommand::SetValues(const ScriptCommandValues& values) {
    m_values = values;
    // A type outside the list leaves the choice with nothing selected.
    const int type = values.executeType >= kScriptCycle && values.executeType <= kScriptAtTime ? values.executeType
                                                                                               : wxNOT_FOUND;
    m_executeType->SetSelection(type);
    // ChangeValue, unlike SetValue, sends no text-changed event.
    m_tagName->ChangeValue(wxString::FromUTF8(values.tagName));
    m_name->ChangeValue(wxString::FromUTF8(values.name));
    m_description->ChangeValue(wxString::FromUTF8(values.description));
    m_cycle->ChangeValue(std::to_string(values.cycle));
    ApplyExecuteType();
}

bool CDlgCommand::NameTakenByOther(const std::string& name) const {
    const CScriptList& scripts = m_editor.Doc().Model().Scripts();
    for (std::size_t i = 0; i < scripts.GetCount(); ++i) {
        const CScriptItem* other = scripts.GetAt(i);
        // The edited script is skipped by address, so it may keep its own name. For a new script
        // the pointer is null and each script in the project is compared.
        if (other != m_editor.Script() && EqualsIgnoreCase(other->JSName, name)) return true;
    }
    return false;
}

bool CDlgCommand::TakeValues() {
    long cycle = 0;
    // ToLong fails unless the whole text is a number. The range check protects the cast to int
    // below on platforms where long has 64 bits.
    if (!m_cycle->GetValue().ToLong(&cycle) || cycle < INT32_MIN || cycle > INT32_MAX) {
        UiMessageBox(UiText(IDS_INTERVAL_NOT_NUMBER), GetParent()->GetLabel(), wxOK | wxICON_EXCLAMATION, this);
        m_cycle->SetFocus();
        return false;
    }
    const std::string name = m_name->GetValue().utf8_string();
    // RefuseUnusable answers false when the condition passed to it is false. The || stops at the
    // first refusal, so the user is told about one field at a time and m_values stays untouched.
    if (!RefuseUnusable(this, *m_cycle, cycle >= 0, IDS_CYCLE_NEGATIVE) ||
        !RefuseUnusable(this, *m_name, !name.empty(), IDS_INPUT_SCRIPT_NAME) ||
        !RefuseUnusable(this, *m_name, !NameTakenByOther(name), IDS_NAME_EXISTS))
        return false;
    m_values.cycle = static_cast<int>(cycle);
    m_values.executeType = m_executeType->GetSelection();
    m_values.tagName = m_tagName->GetValue().utf8_string();
    m_values.name = name;
    m_values.description = m_description->GetValue().utf8_string();
    return true;
}

bool CDlgCommand::SyntaxCheck() {
    const std::string text = m_editor.ScriptText();
    if (text.empty()) return true;
    const ScriptSyntaxResult result = CScriptSyntaxChecker::Instance().Check(text);
    // A text can fail without a reported error; no box is shown then and the caller learns of it
    // from the false answer.
    if (!result.passed && result.reported) {
        UiMessageBox(wxString::FromUTF8(SyntaxErrorMessage(result)), "JavaScript", wxOK | wxICON_ERROR, this);
    }
    return result.passed;
}

void CDlgCommand::Insert(const std::string& text) { m_editor.InsertText(text); }

void CDlgCommand::OnKeyboard(wxCommandEvent&) {
    CDlgJSKeyboard keyboard(m_editor);
    keyboard.ShowModal();
}

void CDlgCommand::OnFunction(wxCommandEvent&) {
    CDlgSelFunction picker(m_editor);
    picker.ShowModal();
    Insert(picker.Result());
}

void CDlgCommand::OnInternalTag(wxCommandEvent&) {
    CDlgVariables picker(&m_editor, m_editor.Doc(), true);
    if (picker.ShowModal() == wxID_OK) Insert(picker.SelectedName());
}

void CDlgCommand::OnExternalTag(wxCommandEvent&) {
    CDlgBrowser browser(&m_editor, m_editor.Doc());
    // The browser's result already carries its single quotes, so it goes in as it is.
    if (browser.ShowModal() == wxID_OK) Insert(browser.Result());
}

}  // namespace velmora::tool
