/*
 * Asks for one text in a modal dialog and keeps it for the caller. OK runs OnOk, which ends the
 * dialog only when TakeValue has stored a non-empty text, so a refusal leaves the dialog open for
 * another try. Read Value after the dialog has ended with OK: until then it is empty.
 */
#include "dialogs/dlg_write_value.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/stock_buttons.h"

namespace velmora::tool {

CDlgWriteValue::CDlgWriteValue(wxWindow* parent, const std::string& tagName)
    : wxDialog(parent, IDD_WRITE_VALUE, UiText(IDS_WRITE_VALUE_TITLE)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxString label = tagName.empty() ? UiText(IDS_WRITE_VALUE_LABEL) : wxString::FromUTF8(tagName);
    sizer->Add(new wxStaticText(this, IDC_WRITE_VALUE_LABEL, label), 0, wxLEFT | wxRIGHT | wxTOP, 12);
    m_text = new wxTextCtrl(this, IDC_WRITE_VALUE_TEXT, wxString(), wxDefaultPosition, wxSize(240, -1));
    sizer->Add(m_text, 0, wxEXPAND | wxALL, 12);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    // Relabelling needs the buttons to exist already, and comes before the fit so that the new
    // texts are measured.
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    m_text->SetFocus();
    Bind(wxEVT_BUTTON, &CDlgWriteValue::OnOk, this, wxID_OK);
}

bool CDlgWriteValue::TakeValue() {
    const wxString text = m_text->GetValue();
    // Only a text of no characters is refused; a single blank passes and is stored as typed.
    if (text.empty()) {
        UiMessageBox(UiText(IDS_INPUT_VALUE), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    m_value = text.utf8_string();
    return true;
}

void CDlgWriteValue::OnOk(wxCommandEvent&) {
    if (TakeValue()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
