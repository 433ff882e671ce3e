/*
 * Shows an interval in an edit field and keeps the last accepted value in m_interval. The
 * constructor clamps what it is given, so 100 appears as 250, while entered text is refused when
 * out of range, not clamped. OK closes the dialog only when TakeValues succeeds.
 */
#include "dialogs/dlg_update_interval.h"

#include <algorithm>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/number_text.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/one_field_layout.h"

namespace velmora::tool {
namespace {

// Longer than the five digits of 10000, so a slightly too large entry can still be typed and gets
// the range message.
constexpr unsigned long kMaxDigits = 7;

}  // namespace

CDlgUpdateInterval::CDlgUpdateInterval(wxWindow* parent, int interval)
    : wxDialog(parent, IDD_UPDATE_INTERVAL, UiLabel("View Update Interval")),
      m_interval(std::clamp(interval, kMinInterval, kMaxInterval)) {
    m_text = new wxTextCtrl(this, IDC_INTERVAL_VALUE, wxString::Format("%d", m_interval));
    m_text->SetMaxLength(kMaxDigits);
    LayOutOneField(*this, UiLabel("Update Interval (ms):"), m_text);
    Bind(wxEVT_BUTTON, &CDlgUpdateInterval::OnOk, this, wxID_OK);
}

bool CDlgUpdateInterval::TakeValues() {
    const std::optional<long long> value = ParseInteger(m_text->GetValue().utf8_string());
    if (!value) {
        UiMessageBox(UiText(IDS_INTERVAL_NOT_NUMBER), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    if (*value < kMinInterval || *value > kMaxInterval) {
        UiMessageBox(UiText(IDS_INTERVAL_RANGE), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    // The range check above comes first, so the narrowing from long long loses nothing.
    m_interval = static_cast<int>(*value);
    return true;
}

void CDlgUpdateInterval::OnOk(wxCommandEvent&) {
    if (TakeValues()) EndModal(wxID_OK);
}

}  // namespace velmora::tool
