/*
 * Shows the gateway's firmware on request: Refresh makes one SOAP call to the document's gateway
 * address, fills the read-only field and logs the outcome. The field stays empty until a first
 * read succeeds.
 */
#include "gateway/page_firmware.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/ui_strings.h"
#include "dialogs/dialog_ids.h"
#include "gateway/page_log.h"

namespace velmora::tool {

CPageFirmware::CPageFirmware(wxWindow* parent, CGatewayLinks& links) : wxPanel(parent), m_links(links) {
    m_name = new wxTextCtrl(this, IDC_FIRMWARE_NAME, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    auto* fields = new wxBoxSizer(wxHORIZONTAL);
    fields->Add(new wxStaticText(this, wxID_STATIC, UiLabel("Firmware:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    fields->Add(m_name, 1, wxRIGHT, 8);
    fields->Add(new wxButton(this, IDC_FIRMWARE_REFRESH, UiLabel("Refresh")));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    SetSizer(sizer);
    // Button clicks are command events and travel up to the parent, so the panel can catch them by
    // id.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ReadFirmware(); }, IDC_FIRMWARE_REFRESH);
}

void CPageFirmware::ReadFirmware() {
    wxBusyCursor wait;
    client::CGetFirmWareInfoResponse reply;
    const bool read = client::CallGetFirmWareInfo(m_links.GatewayCall(), reply) == client::SoapResult::kOk;
    // A failed read keeps the text of the last good one; a good one joins name and version with a
    // space.
    if (read) m_name->ChangeValue(wxString::FromUTF8(reply.name + " " + reply.version));
    LogParameterResult(true, read, Caption());
}

}  // namespace velmora::tool
