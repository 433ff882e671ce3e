/*
 * Lays out a one-value dialog with the label beside the field and OK and Cancel below. The field
 * must already be a child of the dialog, and the caption is allowed for only after the fit has set
 * the size.
 */
#include "dialogs/one_field_layout.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/stock_buttons.h"
#include "dialogs/text_widths.h"

namespace velmora::tool {

void LayOutOneField(wxDialog& dialog, const wxString& label, wxWindow* field) {
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    fields->Add(new wxStaticText(&dialog, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    fields->Add(field, 1);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    LabelStockButtons(dialog);
    dialog.SetSizerAndFit(sizer);
    WidenForCaption(dialog);
}

}  // namespace velmora::tool
