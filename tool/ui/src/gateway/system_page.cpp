/*
 * Shows the gateway's memory figures and runs the four system actions. The constructor reads the
 * memory once and starts the refresh timer only if that succeeded. A button press is looked up as
 * an action record, confirmed if the record has a question, sent, logged and, for some records,
 * followed by a reboot command. Whether the page is in service mode is fixed at construction and
 * decides both the labels and the records, so the two agree.
 */
#include "gateway/system_page.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "gateway/labelled_fields.h"
#include "gateway/page_log.h"
#include "log/event_log.h"
#include "login/gateway_accounts.h"

namespace velmora::tool {
namespace {

constexpr int kMemoryTick = 5000;  // ms
constexpr const char* kFirmwareName = "Velmora";

struct ButtonId {
    SystemButton button;
    int id;
};
// The order is also the layout: with two columns, Backup and Delete share the first row, Reboot
// and Recover the second.
constexpr ButtonId kButtons[] = {{SystemButton::kBackup, IDC_BACKUP_CONFIG},
                                 {SystemButton::kDelete, IDC_DELETE_CONFIG},
                                 {SystemButton::kReboot, IDC_REBOOT_GATEWAY},
                                 {SystemButton::kRecover, IDC_RECOVER_CONFIG}};

}  // namespace

CSystemPage::CSystemPage(wxWindow* parent, CGatewayLinks& links, int mode)
    : wxPanel(parent), m_links(links), m_serviceMode(mode == client::kServiceUserNumber), m_timer(this) {
    const auto field = [this](int id) {
        return new wxTextCtrl(this, id, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    };
    m_load = field(IDC_MEMORY_LOAD);
    m_total = field(IDC_MEMORY_TOTAL);
    m_used = field(IDC_MEMORY_USED);
    wxSizer* fields = LabelledFields(this, {{"Memory load:", m_load}, {"Total memory:", m_total}, {"Used memory:", m_used}});
    auto* buttons = new wxGridSizer(2, 8, 8);
    for (const ButtonId& entry : kButtons) {
        buttons->Add(new wxButton(this, entry.id, SystemButtonLabel(entry.button, m_serviceMode)), 0, wxEXPAND);
        Bind(wxEVT_BUTTON, [this, entry](wxCommandEvent&) { RunAction(entry.button); }, entry.id);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 12);
    SetSizer(sizer);

    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // The timer keeps running while another tab covers the page, but such ticks make no call
        // and log nothing.
        if (IsShownOnScreen()) ReadMemory();
    });
    // This first read runs while the sheet is being built, so opening waits for it. If it fails
    // the timer never starts, which spares the user a failing call every five seconds.
    if (ReadMemory()) m_timer.Start(kMemoryTick);
}

// No tick may reach the page once its fields are going away.
CSystemPage::~CSystemPage() { m_timer.Stop(); }

bool CSystemPage::ReadMemory() {
    wxBusyCursor wait;
    client::CGetMemoryInfoResponse reply;
    const bool read = client::CallGetMemoryInfo(m_links.GatewayCall(), reply) == client::SoapResult::kOk;
    // A failed read leaves the last good figures in place.
    if (read) {
        m_load->ChangeValue(wxString::Format("%lld%%", reply.memoryLoad));
        // Shifting by 10 divides by 1024 and drops the remainder: 2097152 is shown as 2048K.
        m_total->ChangeValue(wxString::Format("%lldK", reply.totalPhys >> 10));
        m_used->ChangeValue(wxString::Format("%lldK", reply.usedPhys >> 10));
    }
    LogParameterResult(true, read, Caption());
    return read;
}

void CSystemPage::RunAction(SystemButton button) {
    const SystemAction action = SystemActionOf(button, m_serviceMode);
    // Zero stands for no question; otherwise any answer but Yes ends here, before anything is
    // sent.
    if (action.question != 0 &&
        UiMessageBox(UiText(action.question), Caption(), wxYES_NO | wxICON_QUESTION, this) != wxYES) {
        return;
    }
    SendCommand(action);
    // The reboot goes out as a second command with its own log line, after the one it belongs to.
    if (action.thenReboot) SendCommand(SystemActionOf(SystemButton::kReboot, m_serviceMode));
}

void CSystemPage::SendCommand(const SystemAction& action) {
    wxBusyCursor wait;
    // Commands follow the document's local mode through ModeCall, unlike the memory reads, which
    // use the gateway address directly.
    const bool sent = client::CallSetCommand(m_links.ModeCall(), {kFirmwareName, action.action}) == client::SoapResult::kOk;
    LogEvent(sent ? kEventInfo : kEventError, UiText(sent ? action.succeeded : action.failed).utf8_string());
}

}  // namespace velmora::tool
