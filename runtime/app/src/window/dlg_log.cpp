/*
 * Shows the staged log records in a virtual list that stores no rows of its own: it asks for the
 * text and image of a row when it draws them. A timer moves the pending records into the shown
 * ones and then tells the list the new count. Both the timer and the drawing run on the window's
 * thread, which is why the shown records need no lock. Column width and the errors-only flag come
 * from the profile and go back to it at the end.
 */
#include "dlg_log.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>

#include <algorithm>

#include "common/profile_store.h"
#include "control_ids.h"
#include "run_time_strings.h"
#include "window_text.h"

namespace velmora {
namespace {

constexpr const char* kSection = "Event";
constexpr const char* kErrorsOnly = "Log Errors Only";
constexpr const char* kEventWidth = "EventWidth";
constexpr int kDateWidth = 120;
constexpr int kTimeWidth = 80;
constexpr int kMinEventWidth = 200;
constexpr int kTimerMs = 100;


}  // namespace

// Keeps references to the staging and the format, so both must outlive the list.
CLogList::CLogList(wxWindow* parent, const CLogStaging& staging, const CDateTimeFormat& format)
    : wxListCtrl(parent, IDC_LOG_LIST, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL),
      m_staging(staging),
      m_format(format) {}

wxString CLogList::OnGetItemText(long item, long column) const {
    const auto& shown = m_staging.Shown();
    // A row outside the records gives an empty text instead of reading past the end.
    if (item < 0 || static_cast<std::size_t>(item) >= shown.size()) return {};
    const LogRecord& record = shown[static_cast<std::size_t>(item)];
    switch (column) {
        case 0:
            return WxText(FormatRegionalDate(m_format, LocalTimeOf(record.time)));
        case 1:
            return WxText(FormatRegionalTime(m_format, LocalTimeOf(record.time), true));
        default:
            return WxText(record.text);
    }
}

int CLogList::OnGetItemImage(long item) const {
    const auto& shown = m_staging.Shown();
    if (item < 0 || static_cast<std::size_t>(item) >= shown.size()) return -1;
    // The numbers are positions in the image list that CDlgLog fills: 0 is the information image,
    // 1 the error image, used for every level other than 0.
    return shown[static_cast<std::size_t>(item)].level != 0 ? 1 : 0;
}

CDlgLog::CDlgLog(wxWindow* parent)
    : wxPanel(parent, IDD_LOG),
      m_staging(ReadRunTimeDword(kSection, kErrorsOnly, 0) != 0),
      m_format(ReadRegionalSettings(kRunTimeCompany, kRunTimeApplication, RunTimeRegionalDefaults())),
      m_timer(this) {
    m_list = new CLogList(this, m_staging, m_format);
    auto* images = new wxImageList(16, 16, true, 2);
    images->Add(wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_LIST, wxSize(16, 16)));
    images->Add(wxArtProvider::GetBitmap(wxART_ERROR, wxART_LIST, wxSize(16, 16)));
    // AssignImageList hands the images over: the list control deletes them. SetImageList would
    // leave that to this class.
    m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);

    // Never narrower than the widest date and time texts in this font (the image comes first).
    const LocalTimeFields widest{2000, 12, 0, 28, 23, 58, 58, 0};
    // A date text of 100 pixels gives 132, wider than the 120 minimum; one of 80 gives 112, so 120
    // is used.
    const int dateWidth =
        std::max(kDateWidth, m_list->GetTextExtent(WxText(FormatRegionalDate(m_format, widest))).x + 32);
    const int timeWidth =
        std::max(kTimeWidth, m_list->GetTextExtent(WxText(FormatRegionalTime(m_format, widest, true))).x + 16);
    const auto storedWidth = static_cast<int>(ReadRunTimeDword(kSection, kEventWidth, 0));
    m_list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, dateWidth);
    m_list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, timeWidth);
    m_list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, std::max(storedWidth, kMinEventWidth));
    // Zero stands for no stored width. A stored 150 is shown as 200, but it still counts as
    // stored, so the column does not fill the list.
    m_fillEventColumn = storedWidth == 0;
    Relabel();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 4);
    SetSizer(sizer);

    Bind(wxEVT_TIMER, &CDlgLog::OnTimer, this);
    m_list->Bind(wxEVT_SIZE, &CDlgLog::OnListSize, this);
    m_list->Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& event) {
        m_fillEventColumn = false;  // the user's width stays
        event.Skip();
    });
    m_timer.Start(kTimerMs);
}

CDlgLog::~CDlgLog() {
    // No further move may start once the page is being taken apart.
    m_timer.Stop();
    m_staging.Close();
    WriteRegDword(kRunTimeCompany, kRunTimeApplication, kSection, kErrorsOnly, m_staging.ErrorsOnly() ? 1 : 0);
    // A column dragged shut stores 0, so it fills the list again at the next start.
    WriteRegDword(kRunTimeCompany, kRunTimeApplication, kSection, kEventWidth,
                  static_cast<uint32_t>(std::max(m_list->GetColumnWidth(2), 0)));
    // The list reads the records: it goes while they still exist.
    DestroyChildren();
}

void CDlgLog::Relabel() {
    const int ids[] = {IDS_DATE, IDS_TIME, IDS_EVENT};
    for (int column = 0; column < 3; ++column) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        item.SetText(WxResString(ids[column]));
        m_list->SetColumn(column, item);
    }
}

void CDlgLog::OnListSize(wxSizeEvent& event) {
    // Skipping lets the list control do its own size handling too.
    event.Skip();
    if (!m_fillEventColumn) return;
    const int rest = m_list->GetClientSize().GetWidth() - m_list->GetColumnWidth(0) - m_list->GetColumnWidth(1);
    // A client width of 600 with columns of 120 and 80 leaves 400 for the event; a width of 350
    // would leave 150, so 200 is used.
    m_list->SetColumnWidth(2, std::max(rest, kMinEventWidth));
}

void CDlgLog::OnTimer(wxTimerEvent&) {
    // Without new records the list is left alone, so a user who has scrolled back is not pulled to
    // the end.
    if (m_staging.MoveStaged() == 0) return;
    const long count = static_cast<long>(m_staging.Shown().size());
    m_list->Freeze();
    m_list->SetItemCount(count);
    m_list->EnsureVisible(count - 1);
    m_list->Thaw();
    // Once 1024 records are shown the count stays the same while the records behind the rows
    // shift, so the rows must be redrawn.
    m_list->Refresh();
}

}  // namespace velmora
