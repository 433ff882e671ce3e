/*
 * Lays out each label and field as one row, in list order; only the second column grows, so extra
 * width goes to the fields.
 */
#include "gateway/labelled_fields.h"

#include <wx/stattext.h>

#include "app/ui_strings.h"

namespace velmora::tool {

wxFlexGridSizer* LabelledFields(wxWindow* parent, std::initializer_list<std::pair<const char*, wxWindow*>> rows) {
    auto* fields = new wxFlexGridSizer(2, 8, 8);
    fields->AddGrowableCol(1);
    for (const auto& [label, field] : rows) {
        fields->Add(new wxStaticText(parent, wxID_STATIC, UiLabel(label)), 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(field, 1, wxEXPAND);
    }
    return fields;
}

}  // namespace velmora::tool
