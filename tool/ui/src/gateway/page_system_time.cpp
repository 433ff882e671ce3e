/*
 * Shows the gateway's clock and update interval beside a running PC clock. A timer refreshes the
 * PC clock by itself, while the gateway is asked or told only when a button is pressed. Reading
 * fills both gateway fields from one reply; writing takes the interval from its field and the time
 * from the PC. Both directions log their outcome under the page's caption.
 */
#include "gateway/page_system_time.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdint>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/time_text.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/text_widths.h"
#include "gateway/labelled_fields.h"
#include "gateway/page_log.h"
#include "time/time_stamp.h"

namespace velmora::tool {
namespace {
// Two ticks a second keep the shown seconds from lagging by much more than half a second.
constexpr int kPcTimeTick = 500;  // ms
}

CPageSystemTime::CPageSystemTime(wxWindow* parent, CGatewayLinks& links)
    : wxPanel(parent), m_links(links), m_timer(this) {
    m_gatewayTime = new wxTextCtrl(this, IDC_TIME_GATEWAY, "");
    // Starts with the document's interval, which stays until a successful read replaces it or the
    // user types another.
    m_interval = new wxTextCtrl(this, IDC_TIME_INTERVAL,
                                wxString::Format("%d", links.doc.Model().Settings.UpdateInterval));
    m_pcTime = new wxTextCtrl(this, IDC_TIME_PC, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    for (wxTextCtrl* field : {m_gatewayTime, m_pcTime}) FitText(*field, "0000-00-00 00:00:00");
    wxSizer* fields = LabelledFields(this, {{"Gateway date and time:", m_gatewayTime},
                                            {"Update interval (minutes):", m_interval},
                                            {"PC date and time:", m_pcTime}});
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_TIME_READ, UiLabel("Read")), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_TIME_WRITE, UiLabel("Write")));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(buttons, 0, wxALL, 12);
    SetSizer(sizer);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ReadGatewayTime(); }, IDC_TIME_READ);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { WriteGatewayTime(); }, IDC_TIME_WRITE);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowPcTime(); });
    // Fills the field at once instead of leaving it empty until the first tick.
    ShowPcTime();
    m_timer.Start(kPcTimeTick);
}

// Ends the ticks before the page and the fields they write to are gone.
CPageSystemTime::~CPageSystemTime() { m_timer.Stop(); }

std::optional<int> CPageSystemTime::UpdateInterval() const {
    long value = 0;
    // ToLong fails on an empty field and on trailing text such as "12.5". The range test matters
    // where long has 64 bits: 3000000000 parses there but exceeds 2147483647, so it yields no
    // value instead of being cut down by the cast.
    if (!m_interval->GetValue().ToLong(&value) || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

void CPageSystemTime::ShowPcTime() {
    CTimeStamp now;
    now.Now();
    m_pcTime->ChangeValue(now.FormatDateTime(false));
}

void CPageSystemTime::ReadGatewayTime() {
    wxBusyCursor wait;
    client::CGetSystemTimeResponse reply;
    const bool read = client::CallGetSystemTime(m_links.GatewayCall(), reply) == client::SoapResult::kOk;
    // Both fields change together or not at all; a failed read leaves the earlier values, and a
    // good one overwrites an interval typed but not written.
    if (read) {
        m_gatewayTime->ChangeValue(wxString::FromUTF8(reply.dateTime));
        m_interval->ChangeValue(wxString::Format("%d", reply.updateInterval));
    }
    LogParameterResult(true, read, Caption());
}

void CPageSystemTime::WriteGatewayTime() {
    const std::optional<int> interval = UpdateInterval();
    // Tested before the call, so an unusable interval sends nothing and logs nothing.
    if (!interval) {
        UiMessageBox(UiText(IDS_INTERVAL_NOT_NUMBER), Caption(), wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    wxBusyCursor wait;
    // The time is taken from the PC as the call is made; the text in the gateway time field plays
    // no part.
    const client::SoapResult result =
        client::CallSetSystemTime(m_links.GatewayCall(), {*interval, FormatLocalTimeIso()});
    LogParameterResult(false, result == client::SoapResult::kOk, Caption());
}

}  // namespace velmora::tool
