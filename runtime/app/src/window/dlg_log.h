#pragma once
// The log page: a virtual list of the last 1024 log records, filled by a 100 ms
// timer from the staging that any thread writes into.
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <string_view>

#include "common/regional_time.h"
#include "log_staging.h"

namespace velmora {

class CLogList : public wxListCtrl {
public:
    CLogList(wxWindow* parent, const CLogStaging& staging, const CDateTimeFormat& format);

private:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

    const CLogStaging& m_staging;
    const CDateTimeFormat& m_format;
};

class CDlgLog : public wxPanel {
public:
    explicit CDlgLog(wxWindow* parent);
    // Writes the errors-only flag and the event column's width back to the profile.
    ~CDlgLog() override;

    // Any thread.
    void AddEntry(int level, std::string_view text) { m_staging.AddEntry(level, text); }
    // Lines added from now on are dropped.
    void Close() { m_staging.Close(); }
    // Column titles in the current language.
    void Relabel();
    wxListCtrl& List() { return *m_list; }

private:
    void OnTimer(wxTimerEvent& event);
    // Without a stored width the event column fills the list until the user sizes it.
    void OnListSize(wxSizeEvent& event);

    CLogStaging m_staging;
    const CDateTimeFormat m_format;
    CLogList* m_list;
    wxTimer m_timer;
    bool m_fillEventColumn = false;
};

}  // namespace velmora
