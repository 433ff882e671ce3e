/*
 * Shows the document's scripts as rows, each carrying a pointer to its script as item data, and
 * lets the user create, edit, delete and sort them. New and Modify run the script editor modally
 * and act only when it closes with OK; every change that goes through marks the document modified.
 * The row pointers stay usable only while the script list keeps those objects, so a deletion is
 * followed by a full rebuild, while an edit or a sort merely rewrites the row texts. Sorting
 * reorders the rows and leaves the document's script order alone.
 */
#include "script/dlg_javascript_list.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cwchar>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "document/doc.h"
#include "frame/command_ids.h"
#include "script/dlg_javascript.h"

namespace velmora::tool {

namespace {

// The values are the positions in which the constructor appends the columns, so both orders must
// change together; SetItem and the heading click use them as column indexes.
enum ListColumn : int { kColNumber, kColName, kColDescription, kColTrigger };

// Texts compare by character code, so case counts and no locale is applied. Intervals compare in
// reverse, larger first: for 500 and 1000 the result is 1, which puts 1000 on top in the plain
// order. The ID column has no rule here and compares as equal.
int Compare(const CScriptItem& a, const CScriptItem& b, int column) {
    switch (column) {
    case kColName:
        return std::wcscmp(wxString::FromUTF8(a.JSName).wc_str(), wxString::FromUTF8(b.JSName).wc_str());
    case kColDescription:
        return std::wcscmp(wxString::FromUTF8(a.Description).wc_str(), wxString::FromUTF8(b.Description).wc_str());
    case kColTrigger:
        return a.Interval > b.Interval ? -1 : (a.Interval < b.Interval ? 1 : 0);
    default:
        return 0;
    }
}

}  // namespace

// Only the field that belongs to the script's execute type is shown: a cyclic script with Interval
// 500 gives "500", a change script its tag name. Any other type leaves the column empty.
std::string ScriptTriggerText(const CScriptItem& script) {
    switch (script.ExecuteType) {
    case kScriptCycle:
        return std::to_string(static_cast<unsigned>(script.Interval));
    case kScriptChange:
        return script.TagName;
    case kScriptAtTime:
        return script.AtTime;
    default:
        return {};
    }
}

int& CDlgJavaScriptList::SortColumn() {
    static int column = 0;
    return column;
}

// 0 uses the result of Compare as it is, 1 negates it. The sort callback captures nothing and so
// reads the direction from here.
int& CDlgJavaScriptList::SortOrder() {
    static int order = 0;
    return order;
}

CDlgJavaScriptList::CDlgJavaScriptList(wxWindow* parent, CDoc& doc, std::filesystem::path programFolder)
    : wxDialog(parent, IDD_JS_LIST, UiLabel("JS Script List"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_doc(doc),
      m_programFolder(std::move(programFolder)) {
    // The rows are first filled in document order, so a direction left by an earlier dialog must
    // not affect the first heading click.
    SortColumn() = 0;
    SortOrder() = 0;
    // Without wxLC_SINGLE_SEL several rows can be selected, which OnDelete uses.
    m_list = new wxListCtrl(this, IDC_JS_LIST, wxDefaultPosition, wxSize(640, 320),
                            wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    m_list->AppendColumn(UiLabel("ID"), wxLIST_FORMAT_LEFT, 60);
    m_list->AppendColumn(UiText(IDS_JS_SCRIPT), wxLIST_FORMAT_LEFT, 150);
    m_list->AppendColumn(UiText(IDS_JS_DESCRIPTION), wxLIST_FORMAT_LEFT, 120);
    m_list->AppendColumn(UiText(IDS_JS_EXECUTE_COLUMN), wxLIST_FORMAT_LEFT, 300);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_JS_NEW, UiLabel("New JS Script...")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, ID_JS_MODIFY, UiLabel("Modify JS Script...")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, ID_JS_DELETE, UiLabel("Delete JS Script")), 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, UiLabel("Close")), 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 6);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);

    // The context menu and the buttons share their ids but send different event types, so each
    // handler is bound for both.
    Bind(wxEVT_MENU, &CDlgJavaScriptList::OnNew, this, ID_JS_NEW);
    Bind(wxEVT_MENU, &CDlgJavaScriptList::OnModify, this, ID_JS_MODIFY);
    Bind(wxEVT_MENU, &CDlgJavaScriptList::OnDelete, this, ID_JS_DELETE);
    Bind(wxEVT_BUTTON, &CDlgJavaScriptList::OnNew, this, ID_JS_NEW);
    Bind(wxEVT_BUTTON, &CDlgJavaScriptList::OnModify, this, ID_JS_MODIFY);
    Bind(wxEVT_BUTTON, &CDlgJavaScriptList::OnDelete, this, ID_JS_DELETE);
    Bind(wxEVT_UPDATE_UI, &CDlgJavaScriptList::OnUpdateNeedsRow, this, ID_JS_DELETE);
    Bind(wxEVT_UPDATE_UI, &CDlgJavaScriptList::OnUpdateNeedsRow, this, ID_JS_MODIFY);
    // OnModify ignores its event and works from the selection, so an empty event is enough.
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        wxCommandEvent modify;
        OnModify(modify);
    });
    m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { SortByColumn(event.GetColumn()); });
    m_list->Bind(wxEVT_CONTEXT_MENU, &CDlgJavaScriptList::OnContextMenu, this);
    Rebuild();
}

// Adds the row at the end whatever the current sort, numbers it from 1 and scrolls it into view.
void CDlgJavaScriptList::AppendRow(CScriptItem& script) {
    const long row = m_list->GetItemCount();
    m_list->InsertItem(row, std::to_string(row + 1));
    m_list->SetItem(row, kColName, wxString::FromUTF8(script.JSName));
    m_list->SetItem(row, kColDescription, wxString::FromUTF8(script.Description));
    m_list->SetItem(row, kColTrigger, wxString::FromUTF8(ScriptTriggerText(script)));
    // The pointer goes in as a pointer-sized integer, since a long is too short for it on 64-bit
    // Windows. It gives no ownership; the script must outlive the row or the row must go first.
    m_list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(&script));
    m_list->EnsureVisible(row);
}

// Freezing keeps the list from repainting for each row while it is emptied and refilled.
void CDlgJavaScriptList::Rebuild() {
    m_list->Freeze();
    m_list->DeleteAllItems();
    const CScriptList& scripts = m_doc.Model().Scripts();
    for (size_t i = 0; i < scripts.GetCount(); ++i) AppendRow(*scripts.GetAt(i));
    m_list->Thaw();
}

// Row texts again from their scripts, numbered by position.
void CDlgJavaScriptList::RefreshRows() {
    // A sort moves the item data together with its row, so the script is found through the data
    // and not through the position. Only the number depends on the position: a script moved from
    // row 3 to row 0 now shows 1.
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        const auto& script = *reinterpret_cast<const CScriptItem*>(m_list->GetItemData(row));
        m_list->SetItem(row, kColNumber, std::to_string(row + 1));
        m_list->SetItem(row, kColName, wxString::FromUTF8(script.JSName));
        m_list->SetItem(row, kColDescription, wxString::FromUTF8(script.Description));
        m_list->SetItem(row, kColTrigger, wxString::FromUTF8(ScriptTriggerText(script)));
    }
}

// The result follows the order of the rows on screen. GetNextItem starts before the first row with
// -1 and returns -1 when no selected row is left, so no selection gives an empty vector.
std::vector<CScriptItem*> CDlgJavaScriptList::SelectedScripts() const {
    std::vector<CScriptItem*> selected;
    for (long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        selected.push_back(reinterpret_cast<CScriptItem*>(m_list->GetItemData(row)));
    }
    return selected;
}

void CDlgJavaScriptList::OnNew(wxCommandEvent&) {
    CDlgJavaScript editor(this, m_doc, m_programFolder);
    if (editor.ShowModal() != wxID_OK) return;
    std::unique_ptr<CScriptItem> created = editor.TakeCreated();
    if (!created) return;
    // Taken before the move: the move empties `created` but leaves the object at its address, so
    // the new row can still refer to it.
    CScriptItem& script = *created;
    {
        auto lock = m_doc.LockModel();
        m_doc.Model().Scripts().AddItem(std::move(created));
    }
    AppendRow(script);
    m_doc.SetModified(true);
}

// With several rows selected only the topmost is edited. The row keeps its place afterwards, even
// if the edit changed the text it was sorted by.
void CDlgJavaScriptList::OnModify(wxCommandEvent&) {
    const std::vector<CScriptItem*> selected = SelectedScripts();
    if (selected.empty()) return;
    CDlgJavaScript editor(this, m_doc, m_programFolder, selected.front());
    if (editor.ShowModal() != wxID_OK) return;
    RefreshRows();
    m_doc.SetModified(true);
}

void CDlgJavaScriptList::OnDelete(wxCommandEvent&) {
    // The pointers are collected before anything is removed, because they are read from the rows.
    const std::vector<CScriptItem*> selected = SelectedScripts();
    if (selected.empty()) return;
    wxBusyCursor wait;
    {
        auto lock = m_doc.LockModel();
        for (CScriptItem* script : selected) m_doc.Model().Scripts().RemoveAndDelete(script);
    }
    // The rows of the removed scripts still hold their old pointers, so they are all dropped
    // before a sort or refresh could follow one.
    Rebuild();
    m_doc.SetModified(true);
}

// The same heading again reverses the direction; another heading keeps the current one. From the
// start, Name sorts ascending, Name again descending, and Description after that is descending
// too.
void CDlgJavaScriptList::SortByColumn(int column) {
    if (column == SortColumn()) {
        SortOrder() = SortOrder() == 0 ? 1 : 0;
    } else {
        SortColumn() = column;
    }
    m_list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr column) -> int {
            const int order = Compare(*reinterpret_cast<const CScriptItem*>(a),
                                      *reinterpret_cast<const CScriptItem*>(b), static_cast<int>(column));
            return SortOrder() == 1 ? -order : order;
        },
        column);
    RefreshRows();
}

void CDlgJavaScriptList::OnContextMenu(wxContextMenuEvent&) {
    wxMenu menu;
    menu.Append(ID_JS_NEW, UiLabel("New JS Script..."));
    menu.AppendSeparator();
    menu.Append(ID_JS_DELETE, UiLabel("Delete JS Script"));
    menu.AppendSeparator();
    menu.Append(ID_JS_MODIFY, UiLabel("Modify JS Script..."));
    // The entries are enabled from the selection at the moment the menu opens; New needs no row.
    const bool hasRow = m_list->GetSelectedItemCount() > 0;
    menu.Enable(ID_JS_DELETE, hasRow);
    menu.Enable(ID_JS_MODIFY, hasRow);
    PopupMenu(&menu);
}

void CDlgJavaScriptList::OnUpdateNeedsRow(wxUpdateUIEvent& event) { event.Enable(m_list->GetSelectedItemCount() > 0); }

}  // namespace velmora::tool
