/*
 * Lets the user pick one of the document's variables and returns its name in single quotes, ready
 * to stand as a string in a script. The rows are filled once in the constructor, and OK and a
 * double click both go through TakeValues before the dialog closes.
 */
#include "script/dlg_select_variable.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "document/doc.h"
#include "tag/tag_item.h"

namespace velmora::tool {

CDlgSelVariable::CDlgSelVariable(wxWindow* parent, CDoc& doc)
    : wxDialog(parent, IDD_SELECT_VARIABLE, "Select Internal Tag", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_doc(doc) {
    m_list = new wxListCtrl(this, IDC_PICKER_VARIABLE_LIST, wxDefaultPosition, wxSize(480, 300),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    m_list->AppendColumn(UiText(IDS_JS_ITEM_ID), wxLIST_FORMAT_LEFT, 160);
    m_list->AppendColumn(UiText(IDS_JS_DATA_TYPE), wxLIST_FORMAT_LEFT, 80);
    m_list->AppendColumn(UiText(IDS_JS_DESCRIPTION), wxLIST_FORMAT_LEFT, 220);
    {
        // The lock is held while the tags are walked. The rows receive texts and no tag pointers,
        // so nothing refers to the tags after the block.
        auto lock = m_doc.LockModel();
        long row = 0;
        for (const CTagItem* tag : m_doc.Model().Variables().Tags()) {
            std::string type;
            tag->GetDataTypeName(type);
            m_list->InsertItem(row, wxString::FromUTF8(tag->Name));
            m_list->SetItem(row, 1, wxString::FromUTF8(type));
            m_list->SetItem(row, 2, wxString::FromUTF8(tag->Description));
            ++row;
        }
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 6);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CDlgSelVariable::OnOk, this, wxID_OK);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        if (TakeValues()) EndModal(wxID_OK);
    });
}

// The name is read back from the first column, so Level1 gives 'Level1' including the quotes.
// Without a selected row it returns false, leaves the result as it was, and the callers keep the
// dialog open.
bool CDlgSelVariable::TakeValues() {
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return false;
    const std::string name = m_list->GetItemText(row).utf8_string();
    m_result = "'" + name + "'";
    return true;
}

void CDlgSelVariable::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
