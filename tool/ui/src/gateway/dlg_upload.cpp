/*
 * Sends the open project to the gateway typed in the dialog and reports the result. Upload runs
 * the transfer and waits for it, while OnUdpReceive passes arriving datagrams to the running
 * transfer through m_upload. ShowOutcome then takes over a changed tag limit and turns the result
 * into messages and log entries. The dialog stays open, so the user can correct the address and
 * try again.
 */
#include "gateway/dlg_upload.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/stock_buttons.h"
#include "dialogs/text_widths.h"
#include "gateway/address_field.h"
#include "gateway/dlg_ping.h"
#include "log/event_log.h"
#include "projectfile/project_file.h"

namespace velmora::tool {

CDlgUpLoad::CDlgUpLoad(wxWindow* parent, CGatewayLinks& links, const std::filesystem::path& projectPath)
    : CMyDialog(parent, IDD_UPLOAD, UiLabel("Upload Project")), m_links(links) {
    m_path = new wxTextCtrl(this, IDC_UPLOAD_PATH, wxString::FromUTF8(projectPath.string()), wxDefaultPosition,
                            wxSize(360, -1), wxTE_READONLY);
    m_address = new wxTextCtrl(this, IDC_GATEWAY_ADDRESS, wxString::FromUTF8(links.GatewayAddress()));
    FitText(*m_address, kWidestAddress);
    auto* fields = new wxFlexGridSizer(3, 8, 8);
    fields->AddGrowableCol(1);
    fields->Add(new wxStaticText(this, wxID_STATIC, UiLabel("Project:")), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_path, 1, wxEXPAND);
    // Fills the third column of the first row; without it the "Gateway IP:" label would move up
    // into that cell.
    fields->AddSpacer(0);
    fields->Add(new wxStaticText(this, wxID_STATIC, UiLabel("Gateway IP:")), 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(m_address, 1, wxEXPAND);
    fields->Add(new wxButton(this, IDC_PING_BUTTON, UiLabel("Ping...")));
    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, UiLabel("Upload")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, UiLabel("Close")));
    buttons->Realize();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    LabelStockButtons(*this);
    SetSizerAndFit(sizer);
    // The handler does not skip the event, so wxDialog's own handling of wxID_OK, which would
    // close the dialog, does not run.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Upload(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PingGateway(this, m_address->GetValue().utf8_string()); },
         IDC_PING_BUTTON);
}

void CDlgUpLoad::Upload() {
    const std::string address = m_address->GetValue().utf8_string();
    if (!CheckAddressField(this, address)) return;
    // Stored before the transfer, so the address is kept even when the upload fails.
    m_links.StoreGatewayAddress(address);

    // The text comes from the document in memory; the path in the dialog is only shown and quoted
    // in messages.
    const std::string project = ProjectText(m_links.doc.Model());
    client::CProjectUpload upload({address, m_links.webPort, m_links.udpPort, m_links.ackWait});
    client::UploadOutcome outcome;
    {
        wxBusyCursor wait;
        // Set only while Run works. Run gets this dialog as an argument, and replies find the
        // transfer through the pointer.
        m_upload = &upload;
        outcome = upload.Run(project, m_links.doc.Model().GetTagCount(), *this);
        m_upload = nullptr;
    }
    ShowOutcome(outcome);
}

void CDlgUpLoad::ShowOutcome(const client::UploadOutcome& outcome) {
    // Comes before the result is looked at, because a refused upload can also report a new limit.
    // An equal or absent limit leaves the state and the status bar alone.
    if (outcome.tagLimit && *outcome.tagLimit != m_links.state.tagLimit) {
        m_links.state.tagLimit = *outcome.tagLimit;
        if (m_links.showTagLimit) m_links.showTagLimit();
    }
    const std::string path = m_path->GetValue().utf8_string();
    switch (outcome.result) {
    // No message is needed, as CheckAddressField has already told the user.
    case client::UploadResult::kBadAddress: return;  // refused before
    case client::UploadResult::kTooManyTags:
        // This result has to carry tagLimit, since the message quotes it.
        UiMessageBox(UiFormat(IDS_TAG_NUMBER_MORE, {std::to_string(*outcome.tagLimit)}), GetTitle(),
                     wxOK | wxICON_EXCLAMATION, this);
        return;
    case client::UploadResult::kForeignFirmware: {
        const wxString text = UiFormat(IDS_FIRMWARE_NAME, {outcome.firmwareName});
        UiMessageBox(text, GetTitle(), wxOK, this);
        LogEvent(kEventError, text.utf8_string());
        return;
    }
    case client::UploadResult::kUploaded:
    // Both results mean the transfer was tried, so they share the handshake entry and the closing
    // message below.
    case client::UploadResult::kNotAcknowledged: break;
    }
    if (outcome.handshake) LogEvent(kEventInfo, UiText(IDS_HANDSHAKE_OK).utf8_string());
    const bool uploaded = outcome.result == client::UploadResult::kUploaded;
    UiMessageBox(UiFormat(uploaded ? IDS_UPLOAD_OK : IDS_UPLOAD_FAILED, {path}), GetTitle(), wxOK, this);
}

// Datagrams that arrive while no transfer runs find a null pointer and are dropped.
void CDlgUpLoad::OnUdpReceive(std::string_view datagram, uint32_t senderAddress) {
    if (client::CProjectUpload* upload = m_upload.load()) upload->OnDatagram(datagram, senderAddress);
}

}  // namespace velmora::tool
