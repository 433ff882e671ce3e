/*
 * Lists the interface languages and ends with wxID_OK only when the choice changed the language,
 * so the end code tells a caller whether a switch took place. Both buttons lead to Choose: OK with
 * the ID kept in the selected row, "Default" with English. Cancel is left to wxDialog's own
 * handling.
 */
#include "dialogs/dlg_language.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/ui_strings.h"
#include "common/language_table.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/stock_buttons.h"

namespace velmora::tool {

CDlgLanguage::CDlgLanguage(wxWindow* parent) : wxDialog(parent, IDD_LANGUAGE, UiLabel("Setting")) {
    // Shows the busy cursor until the constructor returns, which covers the listing of the
    // languages.
    wxBusyCursor wait;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, UiLabel("Language:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    m_list = new wxChoice(this, IDC_LANGUAGE_LIST);
    const uint16_t current = ToolLanguage().GetLanguage();
    for (const uint16_t langId : ToolLanguage().ListLanguages()) {
        // The language ID itself is the row's client data, widened to pointer size; Accept casts
        // it back. It is a number, so nothing may follow or free it.
        const int row = m_list->Append(wxString::FromUTF8(LanguageDisplayName(langId)),
                                       reinterpret_cast<void*>(static_cast<uintptr_t>(langId)));
        // If the current language is not listed, no row is selected and Accept returns
        // wxID_CANCEL.
        if (langId == current) m_list->SetSelection(row);
    }
    row->Add(m_list, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_LANGUAGE_DEFAULT, UiLabel("Default")));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 12);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(Accept()); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(AcceptDefault()); }, IDC_LANGUAGE_DEFAULT);
}

int CDlgLanguage::Accept() {
    const int row = m_list->GetSelection();
    if (row == wxNOT_FOUND) return wxID_CANCEL;
    return Choose(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(m_list->GetClientData(static_cast<unsigned>(row)))));
}

int CDlgLanguage::AcceptDefault() { return Choose(kLangEnglish); }

int CDlgLanguage::Choose(uint16_t langId) {
    if (langId == ToolLanguage().GetLanguage()) return wxID_CANCEL;
    SelectAndStoreToolLanguage(langId);
    return wxID_OK;
}

}  // namespace velmora::tool
