/*
 * Edits the gateway's network settings in two separate ways. Apply only records the typed current
 * address in the document, while Setting sends the new address, mask and default gateway to the
 * gateway that answers at the current one, and records them after it accepts. An edited flag
 * drives the sheet's Apply button: the first change to the current address turns it on, and either
 * way of storing an address turns it off again. Sending runs in a fixed order of checks, question,
 * call, log and storage, so a refusal or failure stores nothing.
 */
#include "gateway/page_ethernet.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/message_box.h"
#include "app/ui_strings.h"
#include "common/ipv4_text.h"
#include "common/profile_store.h"
#include "dialogs/dialog_ids.h"
#include "gateway/dlg_ping.h"
#include "gateway/labelled_fields.h"
#include "gateway/page_log.h"
#include "settings/network_address_check.h"

namespace velmora::tool {
namespace {

constexpr const char* kAdapter = "Adapter";
constexpr int kLoginWebPort = 80;

// A profile value's name under the adapter section, with the text shown when the profile holds
// none.
struct ProfileField {
    const char* name;
    const char* fallback;
};
constexpr ProfileField kNewAddress{"SettingIP", "192.168.1.88"};
constexpr ProfileField kMask{"Mask", "255.255.255.0"};
constexpr ProfileField kGateway{"GateWay", "192.168.1.1"};
constexpr ProfileField kDns{"DNS", "192.168.1.1"};

wxString ReadField(const ProfileField& field) {
    return wxString::FromUTF8(ReadRegString(kToolCompany, kToolApplication, kAdapter, field.name, field.fallback));
}

void WriteField(const ProfileField& field, const wxTextCtrl& text) {
    WriteRegString(kToolCompany, kToolApplication, kAdapter, field.name, text.GetValue().utf8_string());
}

// The message for a new address that may not be sent; 0 when it may.
int RefusalOf(client::NewAddressCheck check) {
    switch (check) {
    case client::NewAddressCheck::kValid: return 0;
    case client::NewAddressCheck::kMissing: return IDS_INPUT_IP;
    case client::NewAddressCheck::kNotAddress: return IDS_NOT_IPV4;
    case client::NewAddressCheck::kMulticast: return IDS_IP_MULTICAST;
    case client::NewAddressCheck::kBroadcast: return IDS_IP_BROADCAST;
    }
    // Reached only by a value outside the enumerators, which is refused rather than let through.
    return IDS_NOT_IPV4;
}

}  // namespace

CPageEthernet::CPageEthernet(wxWindow* parent, CGatewayLinks& links, std::function<void(bool)> enableApply)
    : wxPanel(parent), m_links(links), m_enableApply(std::move(enableApply)), m_currentAddress(links.GatewayAddress()) {
    // Starts empty; ShowFields below fills it from m_currentAddress.
    m_current = new wxTextCtrl(this, IDC_ETH_CURRENT, "");
    m_new = new wxTextCtrl(this, IDC_ETH_NEW, ReadField(kNewAddress));
    m_mask = new wxTextCtrl(this, IDC_ETH_MASK, ReadField(kMask));
    m_gateway = new wxTextCtrl(this, IDC_ETH_GATEWAY, ReadField(kGateway));
    m_dns = new wxTextCtrl(this, IDC_ETH_DNS, ReadField(kDns));
    wxSizer* fields = LabelledFields(this, {{"Current IP address:", m_current},
                                            {"New IP address:", m_new},
                                            {"Subnet mask:", m_mask},
                                            {"Default gateway:", m_gateway},
                                            {"DNS server:", m_dns}});
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_ETH_SETTING, UiLabel("Setting")), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_PING_BUTTON, UiLabel("Ping...")), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, IDC_ETH_LOGIN_WEB, UiLabel("Login Web...")));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, 12);
    sizer->Add(buttons, 0, wxALL, 12);
    SetSizer(sizer);
    ShowFields();

    m_current->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        // Only the first change does any work: once m_edited is set, later keystrokes return here
        // until ClearEdited resets it.
        if (m_showing || m_edited) return;
        m_edited = true;
        m_enableApply(true);
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendSetting(); }, IDC_ETH_SETTING);
    // Ping and the web login take the address as typed, even before Apply has stored it.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PingGateway(this, CurrentAddress()); }, IDC_PING_BUTTON);
    Bind(wxEVT_BUTTON,
         [this](wxCommandEvent&) {
             if (CurrentAddress().empty()) {
                 UiMessageBox(UiText(IDS_INPUT_IP), Caption(), wxOK | wxICON_EXCLAMATION, this);
                 return;
             }
             m_links.shell.OpenUrl("http://" + CurrentAddress() + ":" + std::to_string(kLoginWebPort));
         },
         IDC_ETH_LOGIN_WEB);
}

void CPageEthernet::ShowFields() {
    // ChangeValue sends no text event itself; the flag also keeps the handler from taking text set
    // by the program for a user's edit.
    m_showing = true;
    m_current->ChangeValue(wxString::FromUTF8(m_currentAddress));
    m_showing = false;
}

void CPageEthernet::ClearEdited() {
    m_edited = false;
    m_enableApply(false);
}

void CPageEthernet::Apply() {
    // Without an edit there is nothing to store, so the document stays untouched.
    if (!m_edited) return;
    m_currentAddress = CurrentAddress();
    m_links.StoreGatewayAddress(m_currentAddress);
    ClearEdited();
}

void CPageEthernet::SendSetting() {
    wxBusyCursor wait;
    // Taken from the field, not from m_currentAddress, so an edit that was never applied still
    // decides where the request goes.
    const std::string current = CurrentAddress();
    const std::string address = m_new->GetValue().utf8_string();
    const auto refuse = [this](const wxString& text) {
        UiMessageBox(text, Caption(), wxOK | wxICON_EXCLAMATION, this);
    };
    // A zero refusal means the address may be sent; any other value is the id of the message,
    // formatted with the address as typed.
    if (const int refusal = RefusalOf(client::CheckNewGatewayAddress(address))) {
        refuse(UiFormat(refusal, {address}));
        return;
    }
    // The first of these fields that is not a dotted IPv4 address ends the send, and the message
    // quotes its text.
    for (const wxTextCtrl* field : {m_mask, m_gateway, m_current}) {
        const std::string text = field->GetValue().utf8_string();
        if (!IsDottedIPv4(text)) {
            refuse(UiFormat(IDS_NOT_IPV4, {text}));
            return;
        }
    }
    // Sending the address the gateway already has needs a Yes; a different address goes out
    // without a question. The comparison is on the text as typed.
    if (address == current &&
        UiMessageBox(UiText(IDS_ASK_RESET_IP), Caption(), wxYES_NO | wxICON_QUESTION, this) != wxYES) {
        return;
    }
    client::CSetNetWorkParameterRequest request;
    request.items.push_back({"NetWork1", address, m_mask->GetValue().utf8_string(), m_gateway->GetValue().utf8_string()});
    // The call goes to the current address, because the gateway has not taken the new one yet.
    const client::SoapResult result =
        client::CallSetNetWorkParameter(client::NetworkSettingsCall(current, nullptr, m_links.webPort), request);
    LogParameterResult(false, result == client::SoapResult::kOk, Caption());
    // On failure the fields, the profile and the document keep what they had, so the user can
    // correct the input and send again.
    if (result != client::SoapResult::kOk) return;
    // Set before ShowFields, which copies this member into the current address field. From here on
    // the gateway is expected at the new address.
    m_currentAddress = address;
    m_links.StoreGatewayAddress(address);
    WriteField(kNewAddress, *m_new);
    WriteField(kMask, *m_mask);
    WriteField(kGateway, *m_gateway);
    WriteField(kDns, *m_dns);
    // The stored address replaces any pending edit, so Apply has nothing left to take.
    ClearEdited();
    ShowFields();
}

}  // namespace velmora::tool
