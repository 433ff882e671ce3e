#pragma once
// The application's gateway commands: Download, Upload and the gateway
// settings sheet, with the login they need once per run (kept in memory only).
#include <wx/window.h>

#include "gateway/gateway_links.h"
#include "login/gateway_accounts.h"

namespace velmora::tool {

class CGatewayCommands {
public:
    CGatewayCommands(wxWindow* parent, CGatewayLinks links) : m_parent(parent), m_links(std::move(links)) {}

    // Fetches the gateway's project; the open project is replaced only by one that arrived.
    void Download();
    // Saves and checks the project, then the upload dialog.
    void Upload();
    // The gateway settings sheet; its address and clock interval go into the document on OK.
    void Settings();

    CGatewayLinks& Links() { return m_links; }
    const client::CLoginSession& Login() const { return m_login; }

private:
    // True when logged in before or now.
    bool EnsureLogin();
    void Refuse(const wxString& text);

    wxWindow* m_parent;
    CGatewayLinks m_links;
    client::CLoginSession m_login;
};

}  // namespace velmora::tool
