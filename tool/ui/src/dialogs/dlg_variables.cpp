/*
 * Shows tags as rows of a virtual list and runs commands on the selected ones. CollectRows fills
 * m_rows with plain pointers into the document's model, and the list control asks CellText for
 * each cell as it draws, so a timed redraw is enough to show live values. Buttons and the context
 * menu both go through RunCommand, which first asks IsCommandEnabled. Commands that add or remove
 * tags finish with Rebuild, because the row pointers and the item count must follow the model.
 * Sorting reorders m_rows only, never the model.
 */
#include "dialogs/dlg_variables.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <filesystem>

#include "app/ui_strings.h"
#include "common/ascii_case.h"
#include "common/profile_store.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dlg_new_variable.h"
#include "dialogs/dlg_write_value.h"
#include "dialogs/node_dialog_support.h"
#include "dialogs/stock_buttons.h"
#include "document/doc.h"
#include "exchange/csv_exchange.h"
#include "exchange/node_tag_target.h"
#include "exchange/sheet_exchange.h"
#include "exchange/tag_clipboard.h"
#include "frame/command_ids.h"
#include "log/clipboard_formats.h"
#include "tag/tag_item.h"
#include "text/tool_strings.h"
#include "views/clipboard_block.h"
#include "views/tag_type_texts.h"

namespace velmora::tool {
namespace {

// Ties m_timer to its handler: the timer is created with this id and the constructor binds
// wxEVT_TIMER for the same id.
constexpr int kRefreshTimer = 1;
constexpr int kRefreshMs = 500;
constexpr int kImageSize = 14;

struct Column {
    int header;  // string id; 0 for "ID"
    int width;
};
// The position in this table is the column number that CellText and CompareInColumn switch on, so
// a column moved or inserted here must be moved there too.
constexpr Column kColumns[] = {{0, 60},
                               {IDS_COLUMN_ITEM_ID, 250},
                               {IDS_COLUMN_DATA_TYPE, 100},
                               {IDS_COLUMN_VALUE, 80},
                               {IDS_COLUMN_MODBUS_ID, 120},
                               {IDS_COLUMN_MODBUS_TYPE, 150},
                               {IDS_COLUMN_MODBUS_ADDRESS, 150},
                               {IDS_COLUMN_DESCRIPTION, 200}};

// The last sorted column and the direction, shared by every list.
int g_sortColumn = 0;
int g_sortDescending = 0;

// Image of a register type: coils 0, inputs 1, input registers 3, holding registers 2.
int ImageOf(int modbusType) {
    // Indexes into the images of MakeImages, where the last two are swapped: type 2 gets image 3
    // and type 3 gets image 2. Other types get -1, which draws no image.
    constexpr int kImages[] = {0, 1, 3, 2};
    return modbusType >= 0 && modbusType < 4 ? kImages[modbusType] : -1;
}

// The order of the colours gives the image indexes used by ImageOf: green 0, blue 1, red 2, orange
// 3. The caller takes ownership of the returned list.
wxImageList* MakeImages() {
    auto* images = new wxImageList(kImageSize, kImageSize, true);
    for (const wxColour& colour : {*wxGREEN, *wxBLUE, *wxRED, wxColour(255, 165, 0)}) {
        wxBitmap bitmap(kImageSize, kImageSize);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(2, 2, kImageSize - 4, kImageSize - 4);
        // The bitmap has to be released from the device context before it is added, as a bitmap
        // still selected there may not be usable elsewhere.
        dc.SelectObject(wxNullBitmap);
        images->Add(bitmap);
    }
    return images;
}

// Both the Value cell and the sort by that column read through here, so rows are ordered by the
// text they show.
std::string ValueText(const CTagItem& tag, bool monitoring) { return monitoring ? tag.GetValueText() : tag.Value; }

// Negative, zero or positive as a sorts before, with or after b in the column.
int CompareInColumn(const CTagItem& a, const CTagItem& b, int column, bool monitoring) {
    // Puts the larger number first: for 5 and 3 it gives (3 > 5) - (3 < 5) = -1, so 5 sorts before
    // 3. Text goes the other way, with "A" before "B". The sign in SortByColumn then reverses
    // either one.
    const auto larger = [](int x, int y) { return (y > x) - (y < x); };
    const auto text = [](const std::string& x, const std::string& y) { return (x > y) - (x < y); };
    switch (column) {
    case 1: return text(a.Name, b.Name);
    case 2: return larger(a.DataType, b.DataType);
    // Values compare as text, so "10" comes before "9".
    case 3: return text(ValueText(a, monitoring), ValueText(b, monitoring));
    case 4: return larger(a.ModbusID, b.ModbusID);
    case 5: return larger(a.ModbusType, b.ModbusType);
    case 6: return larger(a.ModbusAddr, b.ModbusAddr);
    case 7: return text(a.Description, b.Description);
    // Includes the ID column: all rows count as equal there, and the stable sort leaves them where
    // they are.
    default: return 0;
    }
}

std::filesystem::path StartFolder() {
    return std::filesystem::path(ReadRegString(kToolCompany, kToolApplication, "Paths", "Open File", ""));
}

std::string ExtensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Drops the leading dot, so "list.CSV" gives "CSV". The empty case is kept apart because
    // substr(1) on an empty string throws.
    return extension.empty() ? extension : extension.substr(1);
}

}  // namespace

// The virtual report list: texts and images asked of the rows on demand.
class CDlgVariables::CVariableList : public wxListView {
public:
    explicit CVariableList(CDlgVariables& owner)
        : wxListView(&owner, IDC_VARIABLE_LIST, wxDefaultPosition, wxSize(900, 400),
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
          m_owner(owner) {
        for (std::size_t i = 0; i < std::size(kColumns); ++i) {
            const Column& column = kColumns[i];
            AppendColumn(column.header ? UiText(column.header) : UiLabel("ID"), wxLIST_FORMAT_LEFT, column.width);
        }
        // AssignImageList hands the images to the control, which deletes them; SetImageList would
        // leave that to the dialog.
        AssignImageList(MakeImages(), wxIMAGE_LIST_SMALL);
    }

    wxString OnGetItemText(long row, long column) const override { return Wx(m_owner.CellText(row, column)); }
    int OnGetItemImage(long row) const override {
        const auto& rows = m_owner.Rows();
        return row >= 0 && static_cast<std::size_t>(row) < rows.size() ? ImageOf(rows[static_cast<std::size_t>(row)]->ModbusType)
                                                                        : -1;
    }

private:
    CDlgVariables& m_owner;
};

CDlgVariables::CDlgVariables(wxWindow* parent, CDoc& doc, bool selector)
    : wxDialog(parent, IDD_VARIABLES, UiLabel("Internal Tag List"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_doc(doc),
      m_selector(selector),
      m_timer(this, kRefreshTimer) {
    m_list = new CVariableList(*this);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> commands[] = {{ID_VARIABLE_NEW, "New..."},
                                                    {ID_VARIABLE_PROPERTIES, "Properties..."},
                                                    {ID_VARIABLE_DELETE, "Delete"},
                                                    {ID_VARIABLE_CUT, "Cut"},
                                                    {ID_VARIABLE_COPY, "Copy"},
                                                    {ID_VARIABLE_PASTE, "Paste"},
                                                    {ID_VARIABLE_EXPORT, "Export to EXCEL"},
                                                    {ID_VARIABLE_IMPORT, "Import EXCEL..."},
                                                    {ID_VARIABLE_COPY_NAME, "Copy Tag Name"}};
    for (const auto& [id, label] : commands) {
        auto* button = new wxButton(this, id, UiLabel(label));
        buttons->Add(button, 0, wxRIGHT, 4);
        // The id is captured by value, since the command table is a local array that is gone once
        // the constructor returns.
        button->Bind(wxEVT_BUTTON, [this, id = id](wxCommandEvent&) { RunCommand(id); });
        // Asking the clipboard at every idle time is slow: Paste follows only
        // the monitoring and checks the clipboard when run.
        button->Bind(wxEVT_UPDATE_UI, [this, id = id](wxUpdateUIEvent& event) {
            event.Enable(id == ID_VARIABLE_PASTE ? !m_doc.IsMonitoring() : IsCommandEnabled(id));
        });
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(buttons, 0, wxALL, 4);
    sizer->Add(m_list, 1, wxEXPAND);
    // As a picker: OK takes the selected row (or says to select one).
    if (m_selector) sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 4);
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    // This handler doesn't skip the event, so the standard OK handling never closes the dialog by
    // itself. With no row selected the picker stays open after the message.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ActivateSelection(); }, wxID_OK);
    // Escape closes the list as its close box does (it has no Cancel button).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasModifiers())
            Close();
        else
            event.Skip();
    });

    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { ActivateSelection(); });
    m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { SortByColumn(event.GetColumn()); });
    m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent&) { ShowContextMenu(); });
    // Only redraws: the control asks CellText again for the visible rows, and the set and order of
    // rows stay as they are.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_list->Refresh(); }, kRefreshTimer);
    // The timer runs only while the dialog is shown, so a hidden list costs no redraws.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        if (event.IsShown()) {
            m_timer.Start(kRefreshMs);
        } else {
            m_timer.Stop();
        }
        event.Skip();
    });
    Rebuild();
}

CDlgVariables::~CDlgVariables() { m_timer.Stop(); }

wxListView& CDlgVariables::List() { return *m_list; }

std::vector<CTagItem*> CDlgVariables::CollectRows(CDoc& doc) {
    auto lock = doc.LockModel();
    std::vector<CTagItem*> rows;
    doc.Model().ForEachDevice([&](CDeviceNode& device) {
        // Comes before GetStatusTag so that the device has a tag to give; the rows are
        // dereferenced later without a null check.
        device.EnsureCommStatusTag();
        rows.push_back(device.GetStatusTag());
    });
    for (CTagItem* tag : doc.Model().Variables().Tags()) rows.push_back(tag);
    // The pointers don't own the tags and outlive the lock taken here. Once a tag is removed from
    // the model, the rows have to be collected again before they are read.
    return rows;
}

void CDlgVariables::Rebuild() {
    // The rows are replaced before the count is set, so the control finds a row behind every index
    // it asks for. This also returns the list to the collected order, whatever sort was applied.
    m_rows = CollectRows(m_doc);
    m_list->SetItemCount(static_cast<long>(m_rows.size()));
    m_list->Refresh();
}

std::string CDlgVariables::CellText(long row, long column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) return {};
    const CTagItem& tag = *m_rows[static_cast<std::size_t>(row)];
    switch (column) {
    // The ID is the position in the list, not a property of the tag: after a sort the top row is 1
    // again.
    case 0: return std::to_string(row + 1);
    case 1: return tag.Name;
    case 2: return ShownDataType(tag);
    case 3: return ValueText(tag, m_doc.IsMonitoring());
    case 4: return std::to_string(tag.ModbusID);
    case 5: return ShownModbusType(tag);
    case 6: return tag.GetModbusAddrText();
    case 7: return tag.Description;
    default: return {};
    }
}

// Goes from top to bottom, so front() is the uppermost selected row; the commands that handle a
// single tag take that one. The result is a copy of the pointers and doesn't follow later changes
// of the selection.
std::vector<CTagItem*> CDlgVariables::SelectedTags() const {
    std::vector<CTagItem*> tags;
    for (long row = m_list->GetFirstSelected(); row != -1; row = m_list->GetNextSelected(row)) {
        if (static_cast<std::size_t>(row) < m_rows.size()) tags.push_back(m_rows[static_cast<std::size_t>(row)]);
    }
    return tags;
}

bool CDlgVariables::IsCommandEnabled(int id) const {
    switch (id) {
    // Nothing is added while monitoring, as in the main window.
    case ID_VARIABLE_NEW:
    case ID_VARIABLE_IMPORT: return !m_doc.IsMonitoring();
    case ID_VARIABLE_PROPERTIES:
    case ID_VARIABLE_DELETE:
    case ID_VARIABLE_CUT:
    case ID_VARIABLE_COPY:
    case ID_VARIABLE_COPY_NAME: return m_list->GetSelectedItemCount() > 0;
    case ID_VARIABLE_PASTE: return !m_doc.IsMonitoring() && ClipboardOffers(kClipboardItem);
    case ID_VARIABLE_SET_1:
    case ID_VARIABLE_SET_0:
    // The writer is tested because calling an empty std::function throws; WriteSelected relies on
    // this check.
    case ID_VARIABLE_SET_VALUE: return m_writer && m_doc.IsMonitoring() && m_list->GetSelectedItemCount() > 0;
    // Export is available at any time. Unknown ids pass here as well and are turned down by the
    // default case of RunCommand.
    default: return true;
    }
}

// True means that the command was started, not that it changed something: a cancelled file dialog
// still gives true.
bool CDlgVariables::RunCommand(int id) {
    if (!IsCommandEnabled(id)) return false;
    switch (id) {
    case ID_VARIABLE_NEW: NewVariable(); break;
    case ID_VARIABLE_PROPERTIES: EditVariable(); break;
    case ID_VARIABLE_DELETE: DeleteVariables(); break;
    case ID_VARIABLE_COPY: CopyVariables(); break;
    case ID_VARIABLE_CUT:
        // Copying must come first, as the deleted tags can no longer be read. Both steps skip
        // status tags, so cutting one status tag and one variable moves just the variable.
        CopyVariables();
        DeleteVariables();
        break;
    case ID_VARIABLE_PASTE: PasteVariables(); break;
    case ID_VARIABLE_COPY_NAME: CopyNames(); break;
    case ID_VARIABLE_EXPORT: ExportList(); break;
    case ID_VARIABLE_IMPORT: ImportList(); break;
    case ID_VARIABLE_SET_1: WriteSelected("1"); break;
    case ID_VARIABLE_SET_0: WriteSelected("0"); break;
    case ID_VARIABLE_SET_VALUE: WriteSelected(std::nullopt); break;
    default: return false;
    }
    return true;
}

void CDlgVariables::NewVariable() {
    CDoc::MonitorPause pause(m_doc);
    CDlgNewVariable dialog(this, m_doc);
    if (dialog.ShowModal() != wxID_OK) return;
    m_doc.AddVariable(dialog.TakeNewVariable());
    m_doc.SetModified(true);
    Rebuild();
}

void CDlgVariables::EditVariable() {
    const std::vector<CTagItem*> selected = SelectedTags();
    if (selected.empty()) return;
    CDoc::MonitorPause pause(m_doc);
    CDlgNewVariable dialog(this, m_doc, *selected.front());
    auto lock = m_doc.LockModel();
    if (dialog.ShowModal() != wxID_OK) return;
    m_doc.SetModified(true);
    // The same tags are still listed, so a redraw is enough and the current sort order survives.
    m_list->Refresh();
}

void CDlgVariables::DeleteVariables() {
    for (CTagItem* tag : SelectedTags()) {
        // Status tags belong to their devices and are left alone even when selected.
        if (tag->IsVariable()) m_doc.RemoveVariable(tag);
    }
    // Index -1 addresses all rows. A virtual list keeps its selection by index, so without this
    // the rows that move up would appear selected.
    m_list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    m_doc.SetModified(true);
    Rebuild();
}

void CDlgVariables::CopyVariables() {
    std::vector<const CTagItem*> variables;
    for (const CTagItem* tag : SelectedTags()) {
        if (tag->IsVariable()) variables.push_back(tag);
    }
    // With only status tags selected, the clipboard keeps its former content.
    if (!variables.empty()) PutClipboardBlock(kClipboardItem, CopyTags(variables));
}

void CDlgVariables::PasteVariables() {
    const std::optional<std::string> block = GetClipboardBlock(kClipboardItem);
    if (!block) return;
    {
        auto lock = m_doc.LockModel();
        CNodeTagTarget target(m_doc.Model().Variables());
        // When nothing was pasted, the document is not marked as modified. The inner block
        // releases the model lock before Rebuild, where CollectRows takes it again.
        if (PasteTags(*block, target).empty()) return;
    }
    m_doc.SetModified(true);
    Rebuild();
}

void CDlgVariables::CopyNames() {
    std::string names;
    for (const CTagItem* tag : SelectedTags()) {
        // Separates the names without a trailing bar: Pump and Valve give "Pump|Valve". Status
        // tags are included, unlike in CopyVariables.
        if (!names.empty()) names += '|';
        names += tag->Name;
    }
    PutClipboardText(names);
}

void CDlgVariables::ExportList() {
    wxFileDialog dialog(this, UiText(IDS_EXPORT_TITLE), Wx(StartFolder().string()), "Variables", UiText(IDS_TAG_FILE_FILTER),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK) ExportTo(Utf8(dialog.GetPath()));
}

bool CDlgVariables::ExportTo(const std::string& path) {
    // Collected anew instead of taken from m_rows, so the file has the model's order and not the
    // order the list was sorted in.
    const std::vector<CTagItem*> rows = CollectRows(m_doc);
    const std::vector<const CTagItem*> tags(rows.begin(), rows.end());
    const std::string extension = ExtensionOf(path);
    // Stays false for an extension other than xls or csv, so an unknown format ends in the same
    // refusal as a failed write.
    bool written = false;
    if (EqualsIgnoreCase(extension, "xls")) {
        written = ExportVariableWorkbook(path, tags);
    } else if (EqualsIgnoreCase(extension, "csv")) {
        written = ExportVariablesCsv(path, tags);
    }
    if (!written) ShowRefusal(this, Wx(FillFields(LoadToolString(kStrExportFailed), {path})));
    return written;
}

void CDlgVariables::ImportList() {
    wxFileDialog dialog(this, UiText(IDS_IMPORT_TITLE), Wx(StartFolder().string()), wxString(), UiText(IDS_TAG_FILE_FILTER),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK) ImportFrom(Utf8(dialog.GetPath()));
}

bool CDlgVariables::ImportFrom(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    bool imported = false;
    {
        // The lock covers only the reading into the model. It is released before the refusal is
        // shown and before Rebuild collects the rows.
        auto lock = m_doc.LockModel();
        CNodeTagTarget target(m_doc.Model().Variables());
        if (EqualsIgnoreCase(extension, "xls")) {
            imported = ImportVariableWorkbook(path, target);
        } else if (EqualsIgnoreCase(extension, "csv")) {
            imported = ImportVariablesCsv(path, target) == CsvImportResult::Imported;
        }
    }
    if (!imported) {
        ShowRefusal(this, Wx(FillFields(LoadToolString(kStrImportFailed), {path})));
        return false;
    }
    m_doc.SetModified(true);
    Rebuild();
    return true;
}

void CDlgVariables::WriteSelected(std::optional<std::string> value) {
    const std::vector<CTagItem*> selected = SelectedTags();
    if (selected.empty()) return;
    const std::string& name = selected.front()->Name;
    // Set Value comes without a value and asks for one, and cancelling writes nothing. Set 1 and
    // Set 0 bring theirs and skip the dialog.
    if (!value) {
        CDlgWriteValue dialog(this, name);
        if (dialog.ShowModal() != wxID_OK) return;
        value = dialog.Value();
    }
    m_writer(name, *value);
}

std::unique_ptr<wxMenu> CDlgVariables::BuildContextMenu() const {
    const std::vector<CTagItem*> selected = SelectedTags();
    if (!m_doc.IsMonitoring() || !m_writer || selected.size() != 1) return nullptr;
    auto menu = std::make_unique<wxMenu>();
    if (selected.front()->ModbusType == kModbusCoils) {
        menu->Append(ID_VARIABLE_SET_1, UiText(IDS_TAG_MENU_SET1));
        menu->Append(ID_VARIABLE_SET_0, UiText(IDS_TAG_MENU_SET0));
    } else if (selected.front()->ModbusType == kModbusHoldingRegisters) {
        menu->Append(ID_VARIABLE_SET_VALUE, UiText(IDS_TAG_MENU_SET_VALUE));
    } else {
        // Discrete inputs and input registers are read-only in Modbus, so they get no menu.
        return nullptr;
    }
    return menu;
}

void CDlgVariables::ShowContextMenu() {
    const std::unique_ptr<wxMenu> menu = BuildContextMenu();
    if (!menu) return;
    menu->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { RunCommand(event.GetId()); });
    // PopupMenu doesn't take ownership and returns after the menu has closed, so the local pointer
    // keeps the menu alive long enough.
    PopupMenu(menu.get());
}

void CDlgVariables::ActivateSelection() {
    const std::vector<CTagItem*> selected = SelectedTags();
    if (selected.empty()) {
        ShowRefusal(this, UiText(IDS_SELECT_TAG_NAME));
        return;
    }
    if (!m_selector) {
        EditVariable();
        return;
    }
    // The quotes are part of the result: Pump1 is returned as 'Pump1'.
    m_selectedName = "'" + selected.front()->Name + "'";
    // EndModal is valid only for a dialog run with ShowModal; otherwise the name is just kept for
    // SelectedName.
    if (IsModal()) EndModal(wxID_OK);
}

void CDlgVariables::SortByColumn(int column) {
    // A second click on the same column turns the direction around, while a new column keeps the
    // direction in force. After a descending sort by name, a click on Description therefore also
    // sorts in descending order.
    if (column == g_sortColumn) {
        g_sortDescending = g_sortDescending ? 0 : 1;
    } else {
        g_sortColumn = column;
    }
    const bool monitoring = m_doc.IsMonitoring();
    const int sign = g_sortDescending ? -1 : 1;
    // Equal rows keep their earlier order, so sorting by name and then by data type leaves the
    // names sorted within each type. Multiplying by the sign reverses unequal pairs only; equal
    // ones stay at 0, as a strict ordering requires.
    std::ranges::stable_sort(m_rows, [&](const CTagItem* a, const CTagItem* b) {
        return sign * CompareInColumn(*a, *b, column, monitoring) < 0;
    });
    m_list->Refresh();
}

}  // namespace velmora::tool
