/*
 * Shows the tags of one device or group as a virtual list: the control holds only a row count and
 * fetches text and image by row number from m_shown. Document hints fill, extend or empty that
 * vector, and SetItemCount follows so that both agree. Changes to m_shown are made under m_lock
 * because the monitor thread copies names from it, while the window's own code reads it without
 * the lock. A timer repaints the live columns, and menu commands pass IsCommandEnabled before
 * RunCommand carries them out.
 */
#include "views/tag_view.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <unordered_set>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/profile_store.h"
#include "dialogs/dlg_update_interval.h"
#include "document/doc.h"
#include "frame/command_ids.h"
#include "log/clipboard_formats.h"
#include "nodes/device_node.h"
#include "tag/tag_item.h"
#include "views/clipboard_block.h"
#include "views/tag_columns.h"

namespace velmora::tool {
namespace {

constexpr const char* kSection = "Item View";
// Pixel widths in TagColumn order, each used until the profile holds a width for that column.
constexpr int kDefaultWidths[kTagColumnCount] = {120, 120, 80, 80, 80, 80, 100, 120, 120, 80, 120};
constexpr int kImageSize = 14;
constexpr int kTimerId = 1;

uint32_t ReadSetting(const char* name, uint32_t fallback) {
    return ReadRegDword(kToolCompany, kToolApplication, kSection, name, fallback);
}
void WriteSetting(const char* name, uint32_t value) {
    WriteRegDword(kToolCompany, kToolApplication, kSection, name, value);
}

// The row images: digital writable, digital read-only, analog writable, analog read-only.
wxBitmap RowImage(const wxColour& colour, bool digital) {
    wxBitmap bitmap(kImageSize, kImageSize);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(*wxTRANSPARENT_PEN);
    // With kImageSize 14 the circle has centre 7, 7 and radius 5, and the square starts at 2, 2
    // with sides of 10, so both keep a margin of about two pixels.
    if (digital) dc.DrawCircle(kImageSize / 2, kImageSize / 2, kImageSize / 2 - 2);
    else dc.DrawRectangle(2, 2, kImageSize - 4, kImageSize - 4);
    // The bitmap has to be released from the device context before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Indexed by TagColumn, so the order must follow that enum; the constructor and ReloadColumns both
// rely on it.
const int kColumnTitles[kTagColumnCount] = {
    IDS_COL_ITEM_ID, IDS_COL_REGISTER_TYPE, IDS_COL_REGISTER_ADDRESS, IDS_COL_DATA_TYPE,   IDS_COL_VALUE,
    IDS_COL_QUALITY, IDS_COL_TIMESTAMP,     IDS_COL_MODBUS_TYPE,      IDS_COL_MODBUS_ADDRESS, IDS_COL_UPDATE_COUNT,
    IDS_COL_DESCRIPTION};

// These are the columns BatchModify has a case for. Value, quality, timestamp and update count are
// left out, so a heading click or menu there offers no batch change.
bool IsBatchColumn(int column) {
    return column == kColName || column == kColRegisterType || column == kColAddress || column == kColDataType ||
           column == kColModbusType || column == kColModbusAddress || column == kColDescription;
}

// True when `node` is `removed` or lies below it.
bool IsUnder(const CProjectNode* node, const void* removed) {
    // Only addresses are compared, so the removed object is not read. A node that is its own
    // parent ends the walk, which would otherwise go round forever.
    for (const CProjectNode* at = node; at; at = at->IsOwnParent() ? nullptr : at->GetParent()) {
        if (at == removed) return true;
    }
    return false;
}

}  // namespace

CTagView::CTagView(wxWindow* parent, CDoc& doc)
    : wxListView(parent, IDC_TAG_VIEW, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
      m_doc(doc),
      m_images(kImageSize, kImageSize, true, 4),
      m_timer(this, kTimerId) {
    m_showFrame = ReadSetting("ViewFrame", 1) != 0;
    // The order of these four calls fixes the image numbers 0 to 3 that OnGetItemImage returns.
    m_images.Add(RowImage(wxColour(0, 128, 0), true));
    m_images.Add(RowImage(wxColour(128, 128, 128), true));
    m_images.Add(RowImage(wxColour(0, 0, 192), false));
    m_images.Add(RowImage(wxColour(128, 128, 128), false));
    // SetImageList leaves ownership with the caller, which is why the images are a member of the
    // view.
    SetImageList(&m_images, wxIMAGE_LIST_SMALL);
    for (int column = 0; column < kTagColumnCount; ++column) {
        // Each width is stored under its column number as the name, "0" to "10", so renumbering
        // TagColumn would attach stored widths to other columns.
        const int width = static_cast<int>(ReadSetting(std::to_string(column).c_str(), kDefaultWidths[column]));
        AppendColumn(UiText(kColumnTitles[column]), wxLIST_FORMAT_LEFT, width);
    }
    m_sortColumn = static_cast<int>(ReadSetting("Sort Column", 0));
    m_sortOrder = static_cast<int>(ReadSetting("Sort Order", 0));
    m_updateInterval = static_cast<int>(ReadSetting("Update Interval", kDefaultUpdateInterval));
    // The interval is in milliseconds, as wxTimer takes it.
    m_timer.Start(m_updateInterval);

    Bind(wxEVT_LIST_COL_CLICK, &CTagView::OnColumnClick, this);
    Bind(wxEVT_LIST_COL_RIGHT_CLICK, &CTagView::OnColumnRightClick, this);
    Bind(wxEVT_CONTEXT_MENU, &CTagView::OnContextMenu, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CTagView::OnActivated, this);
    Bind(wxEVT_LIST_KEY_DOWN, &CTagView::OnKeyDown, this);
    // Bound without an id, so every menu event that reaches the view comes to OnMenu, which sorts
    // out its own.
    Bind(wxEVT_MENU, &CTagView::OnMenu, this);
    Bind(wxEVT_TIMER, &CTagView::OnTimer, this, kTimerId);
    // Which child shows the rows is known once they are laid out.
    for (wxWindow* child : GetChildren()) child->Bind(wxEVT_MOTION, &CTagView::OnRowsMotion, this);
}

CTagView::~CTagView() {
    m_timer.Stop();
    // When m_profile is no longer current nothing is written. The frame switch is missing below
    // because ToggleShowFrame stores it at once.
    if (!m_profile.IsCurrent()) return;
    for (int column = 0; column < kTagColumnCount; ++column) {
        WriteSetting(std::to_string(column).c_str(), static_cast<uint32_t>(GetColumnWidth(column)));
    }
    WriteSetting("Sort Column", static_cast<uint32_t>(m_sortColumn));
    WriteSetting("Sort Order", static_cast<uint32_t>(m_sortOrder));
    WriteSetting("Update Interval", static_cast<uint32_t>(m_updateInterval));
}

void CTagView::ReloadColumns() {
    for (int column = 0; column < kTagColumnCount; ++column) {
        wxListItem item;
        // Only the text is named in the mask, so a heading gets its new title and keeps its width
        // and alignment.
        item.SetMask(wxLIST_MASK_TEXT);
        item.SetText(UiText(kColumnTitles[column]));
        SetColumn(column, item);
    }
}

// Hints

void CTagView::OnUpdate(int hint, const void* object) {
    wxBusyCursor busy;
    switch (hint) {
    case kHintDriverSelected:
    case kHintChannelSelected:
    case kHintContentsCleared:
    case kHintProjectLoaded: Clear(); break;
    case kHintDeviceSelected:
    case kHintGroupSelected:
        // The void pointer is first turned back into the CProjectNode pointer it is taken to have
        // been passed as, and only then into the derived type; a direct cast could give a wrong
        // address if the base does not lie at the start of the object.
        ShowNode(static_cast<CGroupNode*>(const_cast<CProjectNode*>(static_cast<const CProjectNode*>(object))));
        break;
    case kHintDriverRemoved:
    case kHintChannelRemoved:
    case kHintDeviceRemoved:
    case kHintGroupRemoved:
        // The node's tags are about to be deleted: never keep pointers to them.
        if (ShowsNodeUnder(object)) Clear();
        break;
    case kHintTagsAdded: {
        std::vector<CTagItem*> added;
        // The hint carries an array of tag pointers ended by a null pointer; a null object counts
        // as no tags.
        for (auto* const* tag = static_cast<CTagItem* const*>(object); tag && *tag; ++tag) added.push_back(*tag);
        Append(added);
        break;
    }
    default: Refresh(false); break;
    }
}

// Also false while no node is shown, since m_node is then null.
bool CTagView::ShowsNodeUnder(const void* removed) const { return m_node && IsUnder(m_node, removed); }

void CTagView::Clear() {
    {
        std::lock_guard lock(m_lock);
        m_shown.clear();
        m_node = nullptr;
    }
    // The count has to follow the vector, as the control asks for rows up to its own count.
    SetItemCount(0);
    Refresh();
}

void CTagView::ShowNode(CGroupNode* node) {
    // Looked up here too, so IsVisibleNow does not have to wait for the next timer tick.
    m_visible = IsShownOnScreen();
    Freeze();
    {
        std::lock_guard lock(m_lock);
        m_node = node;
        // The view copies the node's pointers, so tags the node gains later appear only through
        // Append.
        m_shown.assign(node->Tags().begin(), node->Tags().end());
    }
    // Selection belongs to row numbers, not to tags. Left in place, it would pass to whatever tags
    // of the new node land on the same rows, and SortItems would then carry it along with them.
    for (long row = GetFirstSelected(); row != -1; row = GetNextSelected(row)) SelectRow(row, false);
    SetItemCount(static_cast<long>(m_shown.size()));
    // SortItems takes m_lock itself, and a std::mutex must not be locked twice by one thread, so
    // the locked block above has to end first.
    SortItems();
    Thaw();
}

// Adds the rows at the end and lets SortItems move them into place, which also keeps selection and
// focus on their tags. It does not check whose tags they are: Paste and ImportFrom compare the
// owner with m_node before calling.
void CTagView::Append(const std::vector<CTagItem*>& tags) {
    if (tags.empty()) return;
    Freeze();
    {
        std::lock_guard lock(m_lock);
        m_shown.insert(m_shown.end(), tags.begin(), tags.end());
    }
    SetItemCount(static_cast<long>(m_shown.size()));
    SortItems();
    Thaw();
}

void CTagView::Forget(const std::vector<CTagItem*>& tags) {
    // Deselected before the rows move up; otherwise the selection would stay on row numbers that
    // now belong to other tags.
    for (long row = GetFirstSelected(); row != -1; row = GetNextSelected(row)) SelectRow(row, false);
    {
        std::lock_guard lock(m_lock);
        // The set lets one pass over the list settle every removal, however many tags go. The
        // remaining tags keep their order, so no sort is needed.
        const std::unordered_set<const CTagItem*> gone(tags.begin(), tags.end());
        std::erase_if(m_shown, [&gone](const CTagItem* tag) { return gone.count(tag) > 0; });
    }
    SetItemCount(static_cast<long>(m_shown.size()));
}

std::vector<std::string> CTagView::ShownFullNames() const {
    std::lock_guard lock(m_lock);
    std::vector<std::string> names;
    names.reserve(m_shown.size());
    // Names are copied as strings, so the caller needs no tag pointer once the lock is released.
    for (const CTagItem* tag : m_shown) names.push_back(tag->GetFullName());
    return names;
}

// Rows and cells

wxString CTagView::OnGetItemText(long item, long column) const {
    // The control may ask for a row the vector no longer has, for instance after m_shown shrank
    // and before SetItemCount; such a cell is empty.
    if (item < 0 || static_cast<std::size_t>(item) >= m_shown.size()) return wxString();
    return wxString::FromUTF8(TagCellText(*m_shown[static_cast<std::size_t>(item)], static_cast<int>(column)));
}

int CTagView::OnGetItemImage(long item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_shown.size()) return -1;
    const CTagItem& tag = *m_shown[static_cast<std::size_t>(item)];
    const int readOnly = tag.Writable ? 0 : 1;
    // Tags with EnableSubAddr share the digital circle. The read-only image follows the writable
    // one: a read-only analog tag gives 2 + 1 = 3, the grey square.
    return (tag.Digital || tag.EnableSubAddr) ? readOnly : 2 + readOnly;
}

std::vector<CTagItem*> CTagView::SelectedTags() const {
    std::vector<CTagItem*> tags;
    // Goes down the rows, so the result is in list order and its front is the topmost selected
    // tag, the one EditSelected and WriteSelected act on.
    for (long row = GetFirstSelected(); row != -1; row = GetNextSelected(row)) {
        if (static_cast<std::size_t>(row) < m_shown.size()) tags.push_back(m_shown[static_cast<std::size_t>(row)]);
    }
    return tags;
}

void CTagView::SelectRow(long row, bool select) {
    // The last argument is the mask: only the selected bit changes and the focus stays where it
    // is.
    SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

// Sorting

void CTagView::ClickColumn(int column) {
    // A new column keeps the current order: with names sorted in order 1, a click on the address
    // heading sorts addresses in order 1 as well.
    if (column == m_sortColumn) m_sortOrder = m_sortOrder == 0 ? 1 : 0;
    else m_sortColumn = column;
    SortItems();
}

void CTagView::SortItems() {
    if (m_shown.empty()) return;
    // The control knows selection and focus by row number, so both are noted as tags before the
    // sort and looked up again by tag afterwards.
    const std::vector<CTagItem*> selected = SelectedTags();
    const long focusedRow = GetFocusedItem();
    CTagItem* focused = focusedRow >= 0 && static_cast<std::size_t>(focusedRow) < m_shown.size()
                            ? m_shown[static_cast<std::size_t>(focusedRow)]
                            : nullptr;
    // Old rows are deselected first, or they would stay selected next to the tags' new rows.
    for (long row = GetFirstSelected(); row != -1; row = GetNextSelected(row)) SelectRow(row, false);
    {
        std::lock_guard lock(m_lock);
        SortTags(m_shown, m_sortColumn, m_sortOrder);
    }
    if (!selected.empty() || focused) {
        const std::unordered_set<const CTagItem*> reselect(selected.begin(), selected.end());
        for (std::size_t row = 0; row < m_shown.size(); ++row) {
            CTagItem* tag = m_shown[row];
            if (reselect.count(tag)) SelectRow(static_cast<long>(row));
            if (tag == focused) {
                SetItemState(static_cast<long>(row), wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
                // Scrolls to the focused tag so that it does not move out of sight when the order
                // changes.
                EnsureVisible(static_cast<long>(row));
            }
        }
    }
    Refresh(false);
}

// Events

void CTagView::OnColumnClick(wxListEvent& event) {
    // The column is -1 when the click lies outside all headings.
    if (event.GetColumn() >= 0) ClickColumn(event.GetColumn());
}

void CTagView::OnColumnRightClick(wxListEvent& event) {
    const int column = event.GetColumn();
    if (!IsBatchColumn(column) || m_shown.empty()) return;
    // Put off until the heading's event is finished, as BatchModify may open dialogs. m_shown is
    // read when the call runs, so it covers all tags shown by then, not just the selected ones.
    CallAfter([this, column] { BatchModify(column, m_shown); });
}

int CTagView::ColumnAt(int x) const {
    int right = 0;
    for (int column = 0; column < kTagColumnCount; ++column) {
        // Right edges are summed from the first column. With the default widths, x = 130 is not
        // below 120 but is below 240, which gives column 1; a point past the last edge gives -1.
        right += GetColumnWidth(column);
        if (x < right) return column;
    }
    return -1;
}

// Null when no node is current or the current one holds no tags. This is the document's node,
// which need not be the one in m_node.
CGroupNode* CTagView::CurrentOwner() const { return dynamic_cast<CGroupNode*>(m_doc.GetCurrentNode()); }

wxWindow* CTagView::RowsWindow() const {
    // The rows lie in a child window below the column headings.
    wxWindow* rows = nullptr;
    for (wxWindow* child : GetChildren())
        if (!rows || child->GetPosition().y > rows->GetPosition().y) rows = child;
    // The child lying lowest is taken; without children the result is null and RowsAreaOffset is
    // zero.
    return rows;
}

// Row positions count from the window with the rows, click points from the view's corner with the
// headings included. This offset converts between the two.
wxPoint CTagView::RowsAreaOffset() const {
    const wxWindow* rows = RowsWindow();
    return rows ? wxPoint(0, rows->GetPosition().y) : wxPoint();
}

std::unique_ptr<wxMenu> CTagView::BuildContextMenu(const wxPoint& point) {
    int flags = 0;
    const long row = HitTest(point - RowsAreaOffset(), flags);
    // A click on an unselected row selects that row alone, while a click inside a selection keeps
    // it whole, so a menu command can apply to several tags. A click below the rows clears the
    // selection.
    if (row >= 0 && !(GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)) {
        for (long at = GetFirstSelected(); at != -1; at = GetNextSelected(at)) SelectRow(at, false);
        SelectRow(row);
        SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    } else if (row < 0) {
        for (long at = GetFirstSelected(); at != -1; at = GetNextSelected(at)) SelectRow(at, false);
    }
    auto menu = std::make_unique<wxMenu>();
    const bool anySelected = GetSelectedItemCount() > 0;
    if (CurrentOwner()) {
        menu->Append(ID_TAG_NEW, UiText(IDS_TAG_MENU_NEW));
        if (!anySelected && ClipboardOffers(kClipboardItem)) {
            menu->AppendSeparator();
            menu->Append(ID_TAG_PASTE, UiText(IDS_TAG_MENU_PASTE));
        }
    }
    if (anySelected) {
        if (menu->GetMenuItemCount() > 0) menu->AppendSeparator();
        menu->Append(ID_TAG_CUT, UiText(IDS_TAG_MENU_CUT));
        menu->Append(ID_TAG_COPY, UiText(IDS_TAG_MENU_COPY));
        menu->Append(ID_TAG_COPY_NAME, UiText(IDS_TAG_MENU_COPY_NAME));
        menu->Append(ID_TAG_PASTE, UiText(IDS_TAG_MENU_PASTE));
        menu->Append(ID_TAG_DELETE, UiText(IDS_TAG_MENU_DELETE));
        // The menu command carries no position, so the column under the click is remembered here
        // for RunCommand.
        m_batchColumn = ColumnAt(point.x);
        if (IsBatchColumn(m_batchColumn)) {
            menu->AppendSeparator();
            menu->Append(ID_TAG_BATCH_MODIFY, UiText(IDS_TAG_MENU_BATCH_MODIFY));
        }
        menu->AppendSeparator();
        menu->Append(ID_TAG_PROPERTIES, UiText(IDS_TAG_MENU_PROPERTIES));
        const std::vector<CTagItem*> selected = SelectedTags();
        // A value can be set only on a single writable tag while monitoring runs: digital tags get
        // the two fixed values, others the value dialog.
        if (m_doc.IsMonitoring() && selected.size() == 1 && selected[0]->Writable) {
            menu->AppendSeparator();
            if (selected[0]->Digital) {
                menu->Append(ID_TAG_SET1, UiText(IDS_TAG_MENU_SET1));
                menu->Append(ID_TAG_SET0, UiText(IDS_TAG_MENU_SET0));
            } else {
                menu->Append(ID_TAG_SET_VALUE, UiText(IDS_TAG_MENU_SET_VALUE));
            }
        }
    }
    if (menu->GetMenuItemCount() == 0) return nullptr;
    return menu;
}

void CTagView::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint point = event.GetPosition();
    // A menu asked for by keyboard has no position, so it opens on the first selected row,
    // scrolled into view before its rectangle is taken.
    if (point == wxDefaultPosition) {
        const long row = GetFirstSelected();
        wxRect rect;
        if (row >= 0) {
            EnsureVisible(row);
            GetItemRect(row, rect, wxLIST_RECT_LABEL);
        }
        // The rectangle counts from the rows' window, so the heading offset is added, and
        // BuildContextMenu takes it off again. The middle of the label hits the selected row
        // itself, which keeps the selection.
        point = rect.GetPosition() + RowsAreaOffset() + wxPoint(rect.width / 2, rect.height / 2);
    } else {
        point = ScreenToClient(point);
    }
    std::unique_ptr<wxMenu> menu = BuildContextMenu(point);
    if (menu) PopupMenu(menu.get(), point);
}

void CTagView::OnActivated(wxListEvent&) {
    // While monitoring, a double click or Enter does not open the tag dialog.
    if (!m_doc.IsMonitoring()) EditSelected();
}

void CTagView::OnKeyDown(wxListEvent& event) {
    if (event.GetKeyCode() == WXK_SPACE && GetFirstSelected() >= 0) {
        // The default position sends this down the keyboard path of OnContextMenu.
        wxContextMenuEvent menuEvent(wxEVT_CONTEXT_MENU, GetId(), wxDefaultPosition);
        OnContextMenu(menuEvent);
        return;
    }
    event.Skip();
}

void CTagView::OnTimer(wxTimerEvent&) {
    // Updated before the early return, so the view is also reported as hidden once it leaves the
    // screen.
    m_visible = IsShownOnScreen();
    if (!m_visible || m_shown.empty() || GetItemCount() == 0) return;
    const long top = GetTopItem();
    wxRect first;
    if (!GetItemRect(top, first)) return;
    const wxSize client = GetClientSize();
    const int left = GetColumnWidth(kColName);
    // Repaints from the first visible row down and right of the name column, which holds no live
    // value. With a name width of 120 and a client width of 800 the strip is 680 wide; a name
    // column wider than the window gives 0.
    RefreshRect(wxRect(left, first.y, std::max(0, client.x - left), std::max(0, client.y - first.y)), false);
}

void CTagView::ToggleShowFrame() {
    m_showFrame = !m_showFrame;
    WriteSetting("ViewFrame", m_showFrame ? 1 : 0);
}

void CTagView::AskUpdateInterval() {
    CDlgUpdateInterval dialog(this, m_updateInterval);
    // An unchanged interval leaves the running timer alone.
    if (dialog.ShowModal() != wxID_OK || dialog.Interval() == m_updateInterval) return;
    m_updateInterval = dialog.Interval();
    m_timer.Start(m_updateInterval);
}

// Commands

bool CTagView::IsCommandEnabled(int id) const {
    const bool anySelected = GetSelectedItemCount() > 0;
    switch (id) {
    case ID_TAG_COPY:
    case ID_TAG_CUT:
    case ID_TAG_DELETE:
    case ID_TAG_PROPERTIES:
    case ID_TAG_COPY_NAME: return anySelected;
    // Needs a column remembered from the context menu, as the command does not say which one is
    // meant.
    case ID_TAG_BATCH_MODIFY: return anySelected && m_batchColumn != -1;
    case ID_TAG_SET0:
    case ID_TAG_SET1:
    case ID_TAG_SET_VALUE: return anySelected && m_doc.IsMonitoring();
    case ID_TAG_NEW:
    case ID_TAG_EXPORT:
    case ID_TAG_IMPORT: return CurrentOwner() != nullptr;
    // Paste falls here and counts as enabled; it reports a missing owner itself.
    default: return true;
    }
}

void CTagView::RunCommand(int id) {
    // Checked again here, so a command that arrives from elsewhere than a freshly built menu does
    // nothing when it does not apply.
    if (!IsCommandEnabled(id)) return;
    switch (id) {
    case ID_TAG_NEW: m_doc.NewTag(); break;
    case ID_TAG_DELETE: DeleteSelected(); break;
    case ID_TAG_PROPERTIES: EditSelected(); break;
    case ID_TAG_COPY: CopySelected(); break;
    case ID_TAG_CUT: CutSelected(); break;
    case ID_TAG_PASTE: Paste(); break;
    case ID_TAG_COPY_NAME: CopyTagName(); break;
    case ID_TAG_BATCH_MODIFY:
        BatchModify(m_batchColumn, SelectedTags());
        // Used up, so the command stays disabled until a menu is opened over a column again.
        m_batchColumn = -1;
        break;
    case ID_TAG_SET0: WriteSelected("0"); break;
    case ID_TAG_SET1: WriteSelected("1"); break;
    case ID_TAG_SET_VALUE: WriteSelected(std::nullopt); break;
    case ID_TAG_EXPORT: AskExport(); break;
    case ID_TAG_IMPORT: AskImport(); break;
    case ID_TAG_SHOW_FRAME: ToggleShowFrame(); break;
    case ID_TAG_UPDATE_INTERVAL: AskUpdateInterval(); break;
    default: break;
    }
}

void CTagView::OnMenu(wxCommandEvent& event) {
    // Takes the ids from ID_TAG_NEW to ID_TAG_SHOW_FRAME; other events are skipped so that
    // handlers further up can get them.
    if (event.GetId() >= ID_TAG_NEW && event.GetId() <= ID_TAG_SHOW_FRAME) RunCommand(event.GetId());
    else event.Skip();
}

void CTagView::ShowMessage(const wxString& text) {
    UiMessageBox(text, "Velmora", wxOK | wxICON_EXCLAMATION, this);
}

}  // namespace velmora::tool
