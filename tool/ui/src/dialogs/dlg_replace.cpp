/*
 * Lays out a find box and a replacement field and leaves OK and Cancel to wxDialog's standard
 * handling. Nothing is copied out of the controls: the getters read them directly, so they must be
 * called while the dialog object still exists.
 */
#include "dialogs/dlg_replace.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/stock_buttons.h"

namespace velmora::tool {

CDlgReplace::CDlgReplace(wxWindow* parent, const std::vector<std::string>& candidates)
    : wxDialog(parent, IDD_REPLACE, UiText(IDS_REPLACE_TITLE)) {
    wxArrayString choices;
    for (const std::string& text : candidates) choices.Add(wxString::FromUTF8(text));
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_STATIC, UiText(IDS_REPLACE_FIND)), 0, wxALIGN_CENTER_VERTICAL);
    // The combo box is editable, so the text to find need not be one of the candidates.
    m_find = new wxComboBox(this, IDC_REPLACE_FIND, wxString(), wxDefaultPosition, wxSize(240, -1), choices);
    // With no candidates there is no row 0 to select, and the box starts empty.
    if (!choices.empty()) m_find->SetSelection(0);
    grid->Add(m_find, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_STATIC, UiText(IDS_REPLACE_WITH)), 0, wxALIGN_CENTER_VERTICAL);
    m_with = new wxTextCtrl(this, IDC_REPLACE_WITH, wxString());
    grid->Add(m_with, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 12);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    CentreOnParent();
}

}  // namespace velmora::tool
