#pragma once
// The event log pane: a virtual list of at most 1024 lines. Any thread logs
// through the event-log entry points into a staging queue; a 100 ms timer
// moves the staged lines into the list in one batch.
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "common/profile_store.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "log/event_queue.h"

namespace velmora::tool {

// Stages lines for the view; with the errors-only filter on, every line but
// an error is dropped at once.
class CEventStaging : public IEventSink {
public:
    explicit CEventStaging(bool errorsOnly) : m_errorsOnly(errorsOnly) {}
    void AddEvent(int level, const std::string& text) override;
    std::vector<EventLine> TakeLines() { return m_queue.TakeLines(); }
    bool ErrorsOnly() const { return m_errorsOnly; }
    void SetErrorsOnly(bool on) { m_errorsOnly = on; }

private:
    std::atomic<bool> m_errorsOnly;
    CEventQueue m_queue;
};

class CEventView : public wxListCtrl {
public:
    static constexpr std::size_t kMaxLines = 1024;

    // Becomes the event log's sink until it is destroyed.
    explicit CEventView(wxWindow* parent);
    // Stops the timer, detaches the sink, writes the widths and the filter to the profile.
    ~CEventView() override;

    // Moves the staged lines into the list (what the timer does).
    void MoveStaged();
    std::size_t LineCount() const { return m_shown.size(); }
    const EventLine& Line(std::size_t index) const { return m_shown[index]; }

    void ClearMessages();
    bool ErrorsOnly() const { return m_staging->ErrorsOnly(); }
    void ToggleErrorsOnly() { m_staging->SetErrorsOnly(!m_staging->ErrorsOnly()); }
    // The text of the first selected line on the clipboard; false when none is selected.
    bool CopySelected();
    bool HasSelection() const { return GetSelectedItemCount() > 0; }
    // Asks for a file and saves the shown lines into it.
    void SaveLogAs();
    // The shown lines as "date,time,text" in UTF-16 with a byte-order mark; false when it cannot be written.
    bool SaveLog(const std::filesystem::path& path) const;
    // Column titles in the current language, and the widths from the profile;
    // without a stored width the Event column takes the rest of the view.
    void Relabel();

private:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    void OnTimer(wxTimerEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnColumnDragged(wxListEvent& event);
    void FillEventColumn();
    void StoreWidth(int column);

    std::shared_ptr<CEventStaging> m_staging;
    std::deque<EventLine> m_shown;
    const CProfileHome m_profile;  // the widths and switches are stored here
    wxTimer m_timer;
    bool m_fillEventColumn = true;  // no width of the user's for the Event column
};

}  // namespace velmora::tool
