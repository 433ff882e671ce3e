/*
 * Lists the catalogue's functions and turns the chosen one into call text for the script. Both
 * typing and choosing in the type box lead through Filter to Fill, which rebuilds the rows and
 * sorts them by name. Each row carries its function's index in the catalogue, which stays right
 * when a sort moves the rows. A sizer does the first layout only; after that the anchors of the
 * base class take over.
 */
#include "script/dlg_select_function.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <vector>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "script/dlg_javascript.h"
#include "script/function_catalogue.h"

namespace velmora::tool {

namespace {

enum FunctionColumn : int { kColType, kColName, kColOutput, kColVariable, kColDescription };

// The direction marks that SortByName exchanges in the name heading.
const wxString kDown = wxString::FromUTF8("\u25BC");
const wxString kUp = wxString::FromUTF8("\u25B2");

// The search is case-sensitive, and an empty part is found in every text, so an empty type box
// lists all functions.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// The sort callback has no captures and reads the direction from here. The value is shared by all
// instances of the dialog, which is why Fill sets it before sorting.
int& CDlgSelFunction::SortFlag() {
    static int flag = 0;
    return flag;
}

CDlgSelFunction::CDlgSelFunction(CDlgJavaScript& editor)
    : CDlgReSizeBase(&editor, IDD_SELECT_FUNCTION, UiLabel("Select Function")), m_catalogue(editor.Catalogue()) {
    m_types = new wxComboBox(this, IDC_FUNCTION_TYPE);
    m_types->Append(UiText(IDS_JS_ALL));
    for (const std::string& type : m_catalogue.Types()) m_types->Append(UiLabel(type));
    m_list = new wxListCtrl(this, IDC_FUNCTION_LIST, wxDefaultPosition, wxSize(600, 300),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    // The variable name column has width 0: it is filled but not visible.
    const struct {
        int text;
        int width;
    } columns[] = {{IDS_JS_FUNCTION_TYPE, 100}, {IDS_JS_FUNCTION_NAME, 100}, {IDS_JS_OUTPUT, 100},
                   {IDS_JS_VARIABLE_NAME, 0},   {IDS_JS_DESCRIPTION, 300}};
    for (const auto& c : columns) m_list->AppendColumn(UiText(c.text), wxLIST_FORMAT_LEFT, c.width);
    m_params = new wxListCtrl(this, IDC_FUNCTION_PARAMS, wxDefaultPosition, wxSize(300, 300),
                              wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    auto* ok = new wxButton(this, wxID_OK, UiLabel("OK"));
    auto* cancel = new wxButton(this, wxID_CANCEL, UiLabel("Cancel"));

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_STATIC, UiLabel("Reserch:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    top->Add(m_types, 1);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(m_list, 2, wxEXPAND | wxRIGHT, 6);
    lists->Add(m_params, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(cancel, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND | wxALL, 6);
    sizer->Add(lists, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    // The sizer has placed the controls and is removed, which leaves the controls themselves
    // alone. If it stayed, it and the anchors would both place them on a size change.
    SetSizer(nullptr);
    const int paramsWidth = GetClientSize().GetWidth() - 250;
    m_params->AppendColumn(UiLabel("ID"), wxLIST_FORMAT_LEFT, 50);
    m_params->AppendColumn(UiText(IDS_JS_FUNCTION_PARAMETER), wxLIST_FORMAT_LEFT, 200);
    m_params->AppendColumn(UiText(IDS_JS_PARAMETER_TYPE), wxLIST_FORMAT_LEFT, std::max(paramsWidth, 50));

    // Must come after the sizer's layout, because the reference size and the anchor rectangles are
    // taken from the dialog as it stands now.
    InitResizeBase();
    AddAnchor(m_types, kMoveNone, kSizeWidth);
    // The function list takes up all extra width, while the parameter list moves right and keeps
    // its width, so the gap with the splitter bar stays the same.
    AddAnchor(m_list, kMoveNone, kSizeBoth);
    AddAnchor(m_params, kMoveRight, kSizeHeight);
    AddAnchor(ok, kMoveRightBottom, kSizeNone);
    AddAnchor(cancel, kMoveRightBottom, kSizeNone);
    AddColumnSplitter(m_list, m_params);

    Fill(UiText(IDS_JS_ALL).utf8_string());
    m_types->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { Filter(); });
    m_types->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Filter(); });
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { ShowParameters(event.GetIndex()); });
    m_list->Bind(wxEVT_LIST_COL_CLICK, &CDlgSelFunction::OnColumnClick, this);
    // Handling the button here replaces the dialog's default, which would close it even without a
    // selected row.
    Bind(wxEVT_BUTTON, &CDlgSelFunction::OnOk, this, wxID_OK);
    CentreOnParent();
}

// Only the exact "all" text switches filtering off. Otherwise a function stays if the text occurs
// in its type, method or description; the type is searched in the form the list displays.
void CDlgSelFunction::Fill(const std::string& filter) {
    m_list->DeleteAllItems();
    const bool all = filter == UiText(IDS_JS_ALL).utf8_string();
    const std::vector<ScriptFunctionRecord>& functions = m_catalogue.Functions();
    long row = 0;
    for (size_t i = 0; i < functions.size(); ++i) {
        const ScriptFunctionRecord& f = functions[i];
        const std::string type = UiLabel(f.type).utf8_string();
        if (!all && !Contains(type, filter) && !Contains(f.method, filter) && !Contains(f.description, filter)) {
            continue;
        }
        m_list->InsertItem(row, wxString::FromUTF8(type));
        m_list->SetItem(row, kColName, wxString::FromUTF8(f.method));
        m_list->SetItem(row, kColOutput, UiLabel(f.output));
        m_list->SetItem(row, kColVariable, wxString::FromUTF8(f.variableName));
        m_list->SetItem(row, kColDescription, wxString::FromUTF8(f.description));
        // Once filtered and sorted, a row number says nothing about the catalogue: if only entries
        // 4 and 9 match, rows 0 and 1 carry 4 and 9.
        m_list->SetItemData(row, static_cast<long>(i));
        ++row;
    }
    // Every refill starts ascending. The sort then leaves the flag at 1, so the first click on the
    // name heading sorts descending.
    SortFlag() = 0;
    SortByName();
}

void CDlgSelFunction::Filter() { Fill(m_types->GetValue().utf8_string()); }

void CDlgSelFunction::SortByName() {
    const bool descending = SortFlag() == 1;
    m_list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr data) -> int {
            const auto* self = reinterpret_cast<const CDlgSelFunction*>(data);
            const auto& functions = self->m_catalogue.Functions();
            const int order = functions[a].method.compare(functions[b].method);
            // Reduced to -1, 0 or 1, so that negating it for the descending order cannot overflow.
            const int sign = order < 0 ? -1 : (order > 0 ? 1 : 0);
            return SortFlag() == 1 ? -sign : sign;
        },
        reinterpret_cast<wxIntPtr>(this));
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    m_list->GetColumn(kColName, heading);
    wxString text = heading.GetText();
    // Only a mark already present in the heading is exchanged; a heading without one keeps its
    // text.
    if (descending) {
        text.Replace(kUp, kDown);
    } else {
        text.Replace(kDown, kUp);
    }
    heading.SetText(text);
    m_list->SetColumn(kColName, heading);
    SortFlag() = descending ? 0 : 1;
}

// The old parameters are cleared first, so a row out of range or a name the catalogue does not
// find leaves the list empty. The record is looked up by the method name displayed in the row, and
// parameters are numbered from 0.
void CDlgSelFunction::ShowParameters(long row) {
    m_params->DeleteAllItems();
    if (row < 0 || row >= m_list->GetItemCount()) return;
    const ScriptFunctionRecord* shown = m_catalogue.Find(m_list->GetItemText(row, kColName).utf8_string());
    if (shown == nullptr) return;
    for (size_t i = 0; i < shown->params.size(); ++i) {
        const long at = static_cast<long>(i);
        m_params->InsertItem(at, std::to_string(i));
        m_params->SetItem(at, 1, wxString::FromUTF8(shown->params[i].description));
        m_params->SetItem(at, 2, UiLabel(shown->params[i].type));
    }
}

// The variable name goes directly before the method with nothing added between: "obj." and "Run"
// would give "obj.Run();" and a line end. Parameters are not filled in. Without a selection the
// previous result stays.
bool CDlgSelFunction::TakeValues() {
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return false;
    const ScriptFunctionRecord& chosen = m_catalogue.Functions()[m_list->GetItemData(row)];
    m_result = chosen.variableName + chosen.method + "();\r\n";
    return true;
}

// Without a selected row nothing happens and the dialog stays open.
void CDlgSelFunction::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

// Clicks on other headings are ignored.
void CDlgSelFunction::OnColumnClick(wxListEvent& event) {
    if (event.GetColumn() == kColName) SortByName();
}

}  // namespace velmora::tool
