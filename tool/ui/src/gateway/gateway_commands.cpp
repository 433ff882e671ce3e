/*
 * Carries out the gateway commands: fetching a project, sending one and editing the gateway's
 * settings. Download and Settings first go through EnsureLogin, which asks only until a login is
 * recorded in m_login. The commands share the document and the stored gateway address through
 * m_links.
 */
#include "gateway/gateway_commands.h"

#include <wx/utils.h>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/xml_document.h"
#include "download/project_download.h"
#include "gateway/dlg_download.h"
#include "gateway/dlg_login.h"
#include "gateway/dlg_upload.h"
#include "gateway/option_prop_sheet.h"
#include "log/event_log.h"
#include "upload/firmware_gate.h"

namespace velmora::tool {

bool CGatewayCommands::EnsureLogin() {
    if (m_login.IsLoggedIn()) return true;
    CDlgLogin login(m_parent);
    if (login.ShowModal() != wxID_OK) return false;
    m_login.Record(login.UserNumber());
    return true;
}

void CGatewayCommands::Refuse(const wxString& text) {
    UiMessageBox(text, "Velmora", wxOK | wxICON_EXCLAMATION, m_parent);
}

void CGatewayCommands::Download() {
    CDoc& doc = m_links.doc;
    // Offers to save because a received project replaces the open one; answering No goes on with
    // the download.
    if (doc.IsModified() &&
        UiMessageBox(UiText(IDS_ASK_SAVE_PROJECT), "Velmora", wxYES_NO | wxICON_QUESTION, m_parent) == wxYES) {
        doc.DoFileSave();
    }
    if (!EnsureLogin()) return;
    CDlgDownLoad dialog(m_parent, m_links.GatewayAddress());
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string address = dialog.Address();

    wxBusyCursor wait;
    CXmlDocument project;
    // Received into a separate XML document, so a failed or empty download leaves the open project
    // and the stored address untouched.
    const client::DownloadOutcome outcome = client::DownloadProject(m_links.CallTo(address), project);
    switch (outcome.result) {
    case client::DownloadResult::kFailed: LogEvent(kEventError, UiText(IDS_DOWNLOAD_FAILED).utf8_string()); return;
    case client::DownloadResult::kNoProject: LogEvent(kEventError, UiText(IDS_DOWNLOAD_NOTHING).utf8_string()); return;
    case client::DownloadResult::kReceived: break;
    }
    m_links.StoreGatewayAddress(address);
    doc.LoadReceivedProject(project);
    LogEvent(kEventInfo, UiText(IDS_DOWNLOAD_OK).utf8_string());
}

// Saves first, then refuses projects that break a rule, and opens the dialog only when all checks
// pass.
void CGatewayCommands::Upload() {
    CDoc& doc = m_links.doc;
    doc.SetModified(true);
    doc.DoFileSave();
    if (doc.GetLinkResult() == 0) return Refuse(UiText(IDS_MODBUS_DUPLICATE));
    if (!doc.CheckComPorts()) return Refuse(UiText(IDS_COM_MORE_THAN_4));
    // A project with exactly the default limit passes. The limit a gateway reports is dealt with
    // later, in the upload dialog.
    if (doc.Model().GetTagCount() > client::kDefaultTagLimit) {
        return Refuse(UiFormat(IDS_TAG_NUMBER_MORE, {std::to_string(client::kDefaultTagLimit)}));
    }
    std::error_code error;
    // The path is still empty if a new project was not saved. With the error argument, exists
    // returns false on a file system error instead of throwing.
    if (doc.GetPath().empty() || !std::filesystem::exists(doc.GetPath(), error)) return Refuse(UiText(IDS_SAVE_FIRST));
    CDlgUpLoad(m_parent, m_links, doc.GetPath()).ShowModal();
}

void CGatewayCommands::Settings() {
    if (!EnsureLogin()) return;
    COptionPropSheet sheet(m_parent, m_links, m_login.UserNumber(), UiText(IDS_GATEWAY_SHEET_CAPTION));
    if (sheet.ShowModal() != wxID_OK) return;
    m_links.StoreGatewayAddress(sheet.Ethernet().CurrentAddress());
    const std::optional<int> interval = sheet.Time().UpdateInterval();
    CProjectSettings& settings = m_links.doc.Model().Settings;
    // Compared first, so that closing the sheet with OK and the same interval does not mark the
    // project as modified.
    if (interval && *interval != settings.UpdateInterval) {
        settings.UpdateInterval = *interval;
        m_links.doc.SetModified(true);
    }
}

}  // namespace velmora::tool
