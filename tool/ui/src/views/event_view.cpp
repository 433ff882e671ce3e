/*
 * Shows program events in a virtual list and lets the user clear, copy and save them. Events enter
 * through CEventStaging, the registered sink, which filters and queues them; a timer then moves
 * the queued lines into m_shown. The list keeps no text itself but asks OnGetItemText and
 * OnGetItemImage for rows of m_shown, so the item count must follow each change of that container.
 * Column widths and the errors-only choice are kept in the profile, and the event column fills the
 * remaining width until the user sets one.
 */
#include "views/event_view.h"

#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

#include <optional>

#include "app/ui_strings.h"
#include "common/profile_store.h"
#include "frame/command_ids.h"
#include "views/event_log_file.h"

namespace velmora::tool {
namespace {

constexpr const char* kSection = "Event View";
constexpr const char* kErrorsOnly = "Log Errors Only";
constexpr const char* kWidthNames[] = {"0", "1", "2"};
constexpr int kDefaultWidth = 120;
constexpr int kTimerMs = 100;
constexpr std::size_t kMaxFieldChars = 256;

wxString Utf8(const std::string& text) { return wxString::FromUTF8(text); }

constexpr int kColumnCount = 3;
constexpr int kEventColumn = kColumnCount - 1;
// Read as a signed value this is -1, so a missing entry and a stored negative width take the same
// path in StoredWidth.
constexpr uint32_t kNoWidth = 0xFFFFFFFF;
constexpr int kMinFillWidth = 80;

// The width the user set; none when nothing (or a negative width) is stored.
std::optional<int> StoredWidth(int column) {
    const auto width = static_cast<int32_t>(
        ReadRegDword(kToolCompany, kToolApplication, kSection, kWidthNames[column], kNoWidth));
    if (width < 0) return std::nullopt;
    return width;
}

// The level indexes this array and later serves as the image index in OnGetItemImage, so the icons
// must stand in the order of the level numbers. A level beyond the four icons must not be passed.
wxBitmap LevelIcon(int level) {
    static const wxArtID kIcons[] = {wxART_INFORMATION, wxART_ERROR, wxART_GO_FORWARD, wxART_GO_BACK};
    return wxArtProvider::GetBitmap(kIcons[level], wxART_LIST, wxSize(16, 16));
}

}  // namespace

void CEventStaging::AddEvent(int level, const std::string& text) {
    // The filter works on arrival: events dropped here do not come back when errors-only is
    // switched off.
    if (m_errorsOnly && level != kEventError) return;
    m_queue.AddEvent(level, text);
}

CEventView::CEventView(wxWindow* parent)
    : wxListCtrl(parent, IDC_EVENT_VIEW, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
      m_staging(std::make_shared<CEventStaging>(
          ReadRegDword(kToolCompany, kToolApplication, kSection, kErrorsOnly, 0) != 0)),
      m_timer(this) {
    auto* images = new wxImageList(16, 16, true, 4);
    for (int level = kEventInfo; level <= kEventFrameReceived; ++level) images->Add(LevelIcon(level));
    // The list control takes ownership of the image list and deletes it.
    AssignImageList(images, wxIMAGE_LIST_SMALL);
    // The columns must exist before Relabel, which only changes their titles and widths.
    for (int column = 0; column < kColumnCount; ++column) AppendColumn(wxString(), wxLIST_FORMAT_LEFT, kDefaultWidth);
    Relabel();
    // From here on events can arrive; they wait in m_staging until the timer's first tick.
    SetEventSink(m_staging);
    Bind(wxEVT_TIMER, &CEventView::OnTimer, this);
    Bind(wxEVT_CONTEXT_MENU, &CEventView::OnContextMenu, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        FillEventColumn();
        // Skipping lets the list control do its own size handling too.
        event.Skip();
    });
    Bind(wxEVT_LIST_COL_END_DRAG, &CEventView::OnColumnDragged, this);
    m_timer.Start(kTimerMs);
}

CEventView::~CEventView() {
    m_timer.Stop();
    DropEventSink(m_staging.get());  // a newer view keeps its own
    if (!m_profile.IsCurrent()) return;
    // A width that was only filled in is not stored. Otherwise the next start would take it for
    // the user's choice and stop filling.
    for (int column = 0; column < kColumnCount; ++column)
        if (column != kEventColumn || !m_fillEventColumn) StoreWidth(column);
    WriteRegDword(kToolCompany, kToolApplication, kSection, kErrorsOnly, m_staging->ErrorsOnly() ? 1 : 0);
}

void CEventView::Relabel() {
    const int titles[] = {IDS_DATE, IDS_TIME, IDS_EVENT};
    for (int column = 0; column < kColumnCount; ++column) {
        wxListItem item;
        // With the text mask alone, SetColumn leaves the column's width and alignment as they are.
        item.SetMask(wxLIST_MASK_TEXT);
        item.SetText(UiText(titles[column]));
        SetColumn(column, item);
        const std::optional<int> width = StoredWidth(column);
        if (width) SetColumnWidth(column, *width);
        // Filling is on just when no width is stored for the event column.
        if (column == kEventColumn) m_fillEventColumn = !width;
    }
    FillEventColumn();
}

void CEventView::FillEventColumn() {
    if (!m_fillEventColumn) return;
    int rest = GetClientSize().x;
    for (int column = 0; column < kEventColumn; ++column) rest -= GetColumnWidth(column);
    // With the other columns at 120 each, a client width of 600 leaves 360; a width of 300 leaves
    // 60, so 80 is used.
    SetColumnWidth(kEventColumn, std::max(rest, kMinFillWidth));
}

void CEventView::StoreWidth(int column) {
    WriteRegDword(kToolCompany, kToolApplication, kSection, kWidthNames[column],
                  static_cast<uint32_t>(GetColumnWidth(column)));
}

void CEventView::OnColumnDragged(wxListEvent& event) {
    // A width the user sets is kept, and used again.
    CallAfter([this, column = event.GetColumn()] {
        if (column < 0 || column >= kColumnCount) return;
        if (column == kEventColumn) m_fillEventColumn = false;
        StoreWidth(column);
        // Dragging another column changes the space left, so the event column is fitted again if
        // it still fills.
        FillEventColumn();
    });
    event.Skip();
}

void CEventView::MoveStaged() {
    std::vector<EventLine> lines = m_staging->TakeLines();
    // Ticks without new lines stop here, so the list does not jump to its end while the user
    // scrolls through old lines.
    if (lines.empty()) return;
    for (EventLine& line : lines) {
        // One line goes out for each one that comes in, so the size never passes kMaxLines and the
        // oldest line is dropped first.
        if (m_shown.size() == kMaxLines) m_shown.pop_front();
        m_shown.push_back(std::move(line));
    }
    // The count must be raised before EnsureVisible can reach the new last row.
    SetItemCount(static_cast<long>(m_shown.size()));
    EnsureVisible(static_cast<long>(m_shown.size()) - 1);
    // Once the log is full the count stays the same while the rows shift, so a repaint has to be
    // asked for.
    Refresh();
}

void CEventView::ClearMessages() {
    // Lines still waiting in m_staging are not touched and appear with the next tick.
    m_shown.clear();
    SetItemCount(0);
    Refresh();
}

bool CEventView::CopySelected() {
    // Finds the first selected row; further selected rows are not copied.
    const long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0 || static_cast<std::size_t>(item) >= m_shown.size()) return false;
    wxClipboardLocker locker;
    if (!locker) return false;
    // Copies the event text without date and time. The clipboard takes ownership of the data
    // object.
    wxTheClipboard->SetData(new wxTextDataObject(Utf8(m_shown[static_cast<std::size_t>(item)].text)));
    return true;
}

void CEventView::SaveLogAs() {
    wxFileDialog dialog(wxGetTopLevelParent(this), UiText(IDS_SAVE_LOG_TITLE), wxString(), "Velmora.log",
                        "Log Files (*.log)|*.log|All files (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    SaveLog(dialog.GetPath().utf8_string());
}

bool CEventView::SaveLog(const std::filesystem::path& path) const {
    std::vector<std::string> lines;
    lines.reserve(m_shown.size());
    // Writes what the list holds, oldest first; lines still staged are not included.
    for (const EventLine& line : m_shown)
        lines.push_back(line.time.FormatDate(kMaxFieldChars) + "," + line.time.FormatTime(true, kMaxFieldChars) + "," +
                        line.text);
    return WriteUtf16Lines(path, lines);
}

wxString CEventView::OnGetItemText(long item, long column) const {
    // A row outside m_shown gives an empty text instead of an access past the end.
    if (item < 0 || static_cast<std::size_t>(item) >= m_shown.size()) return {};
    const EventLine& line = m_shown[static_cast<std::size_t>(item)];
    switch (column) {
        case 0:
            return Utf8(line.time.FormatDate());
        case 1:
            return Utf8(line.time.FormatTime(true));
        default:
            return Utf8(line.text);
    }
}

int CEventView::OnGetItemImage(long item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_shown.size()) return -1;
    const int level = m_shown[static_cast<std::size_t>(item)].level;
    // An unknown level falls back to the information icon, which keeps the index inside the image
    // list.
    return level >= kEventInfo && level <= kEventFrameReceived ? level : kEventInfo;
}

void CEventView::OnTimer(wxTimerEvent&) { MoveStaged(); }

void CEventView::OnContextMenu(wxContextMenuEvent& event) {
    wxMenu menu;
    const bool hasLines = !m_shown.empty();
    if (hasLines) menu.Append(ID_CLEAR_MESSAGES, UiText(IDS_MENU_CLEAR_MESSAGES));
    menu.AppendCheckItem(ID_LOG_ERRORS_ONLY, UiText(IDS_MENU_LOG_ERRORS_ONLY))->Check(ErrorsOnly());
    menu.AppendCheckItem(ID_TAG_SHOW_FRAME, UiText(IDS_TAG_MENU_SHOW_FRAME));  // checked by the frame's rules
    if (hasLines) {
        menu.AppendSeparator();
        menu.Append(ID_SAVE_LOG, UiText(IDS_MENU_SAVE_LOG));
        // Copy is offered whenever there are lines but can be chosen only with a selected row.
        menu.Append(ID_EDIT_COPY, UiText(IDS_MENU_COPY))->Enable(HasSelection());
    }
    wxWindow* frame = wxGetTopLevelParent(this);
    wxPoint point = event.GetPosition();
    // A menu opened from the keyboard has no mouse position, so it opens at the middle of the
    // view.
    point = point == wxDefaultPosition ? wxPoint(GetSize().x / 2, GetSize().y / 2) : ScreenToClient(point);
    // The frame shows the menu and so receives its commands. The point therefore goes from view to
    // screen to frame coordinates.
    frame->PopupMenu(&menu, frame->ScreenToClient(ClientToScreen(point)));
}

}  // namespace velmora::tool
