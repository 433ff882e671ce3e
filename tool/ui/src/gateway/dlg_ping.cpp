/*
 * Runs the ping program for a gateway address and shows its output in a dialog. PingGateway checks
 * the target first, so a refused text never reaches the command line, then logs the command, waits
 * for it and opens CDlgPing with the collected text.
 */
#include "gateway/dlg_ping.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "console/child_console.h"
#include "console/ping_command.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/stock_buttons.h"
#include "log/event_log.h"

namespace velmora::tool {

CDlgPing::CDlgPing(wxWindow* parent, const std::string& output) : wxDialog(parent, IDD_PING, UiLabel("Ping Gateway")) {
    auto* text = new wxStaticText(this, IDC_PING_OUTPUT, wxString::FromUTF8(output));
    // Fixed-width type keeps the columns of the console output aligned.
    text->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 1, wxEXPAND | wxALL, 12);
    sizer->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
}

void PingGateway(wxWindow* parent, const std::string& address) {
    if (!client::IsPingTarget(address)) {
        const int text = address.empty() ? IDS_INPUT_IP : IDS_NOT_PING_TARGET;
        UiMessageBox(UiFormat(text, {address}), UiLabel("Ping Gateway"), wxOK | wxICON_EXCLAMATION, parent);
        return;
    }
    const std::vector<std::string> argv = client::PingArguments(address);
    LogEvent(kEventInfo, client::CommandLineText(argv));
    std::string output;
    {
        // The block ends the busy cursor before the result dialog opens. The call returns only
        // when the command is over, so the calling thread waits here.
        wxBusyCursor wait;
        output = client::RunConsoleCommand(argv, client::kPingLimit);
    }
    CDlgPing(parent, output).ShowModal();
}

}  // namespace velmora::tool
