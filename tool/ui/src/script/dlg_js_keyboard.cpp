/*
 * Builds a grid of buttons from a table of operator and digit texts, each of which hands its text
 * to the script editor's InsertText.
 */
#include "script/dlg_js_keyboard.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <string>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "script/dlg_javascript.h"

namespace velmora::tool {

namespace {

// The table order is the order on screen, filled row by row: 27 keys in 6 columns make five rows,
// the last with three keys.
constexpr const char* kKeys[] = {"0", "1", "2",  "3",  "4",  "5",  "6", "7",  "8",  "9",  "+", "-", "*",
                                 "/", "%", "(",  ")",  "( )", "==", "!=", "||", "&&", ">", ">=", "<", "<=", "!"};
constexpr int kColumns = 6;

}  // namespace

CDlgJSKeyboard::CDlgJSKeyboard(CDlgJavaScript& editor) : wxDialog(&editor, IDD_JS_KEYBOARD, UiLabel("KeyBoard")) {
    auto* keys = new wxGridSizer(kColumns, wxSize(2, 2));
    int id = IDC_JS_KEY_FIRST;
    for (const char* key : kKeys) {
        // Ids run upwards from the first one in table order. Escaping keeps the ampersands of "&&"
        // visible in the label; the inserted text is the unescaped one.
        auto* button = new wxButton(this, id++, wxControl::EscapeMnemonics(key), wxDefaultPosition, wxSize(44, -1));
        const std::string text = key;
        button->Bind(wxEVT_BUTTON, [&editor, text](wxCommandEvent&) { editor.InsertText(text); });
        keys->Add(button, 0, wxEXPAND);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(keys, 0, wxALL, 6);
    sizer->Add(new wxButton(this, wxID_CANCEL, UiLabel("Close")), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(sizer);
}

}  // namespace velmora::tool
